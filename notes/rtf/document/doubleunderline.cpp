#include "notes/rtf/document/doubleunderline.h"

#include "notes/rtf/document/formatproperty.h"

#include <QTextCharFormat>
#include <QTextDocument>

#include <algorithm>

void SetDoubleUnderline(QTextCharFormat &format)
{
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    format.setProperty(FormatProperty::kDoubleUnderline, true);
}

bool HasDoubleUnderline(const QTextCharFormat &format)
{
    return format.boolProperty(FormatProperty::kDoubleUnderline);
}

bool HasDoubleUnderlines(const QTextDocument &document)
{
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.begin(), formats.end(), [](const QTextFormat &format) {
        return format.isCharFormat() && HasDoubleUnderline(format.toCharFormat());
    });
}
