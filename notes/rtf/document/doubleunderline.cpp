#include "notes/rtf/document/doubleunderline.h"

#include <QTextCharFormat>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr int kDoubleUnderlineProperty = QTextFormat::UserProperty + 0x4B3;

} // namespace

void SetDoubleUnderline(QTextCharFormat &format)
{
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    format.setProperty(kDoubleUnderlineProperty, true);
}

bool HasDoubleUnderline(const QTextCharFormat &format)
{
    return format.boolProperty(kDoubleUnderlineProperty);
}

bool HasDoubleUnderlines(const QTextDocument &document)
{
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.begin(), formats.end(), [](const QTextFormat &format) {
        return format.isCharFormat() && HasDoubleUnderline(format.toCharFormat());
    });
}
