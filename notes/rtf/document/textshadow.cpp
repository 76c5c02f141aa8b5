#include "notes/rtf/document/textshadow.h"

#include "notes/rtf/document/formatproperty.h"

#include <QTextCharFormat>

void SetTextShadow(QTextCharFormat &format)
{
    format.setProperty(FormatProperty::kTextShadow, true);
}

bool HasTextShadow(const QTextFormat &format)
{
    return format.isCharFormat() && format.boolProperty(FormatProperty::kTextShadow);
}
