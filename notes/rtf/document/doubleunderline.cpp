#include "notes/rtf/document/doubleunderline.h"

#include "notes/rtf/document/formatproperty.h"

#include <QTextCharFormat>

void SetDoubleUnderline(QTextCharFormat &format)
{
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    format.setProperty(FormatProperty::kDoubleUnderline, true);
}

bool HasDoubleUnderline(const QTextFormat &format)
{
    return format.isCharFormat() && format.boolProperty(FormatProperty::kDoubleUnderline);
}
