#include "notes/rtf/document/tables/rtfverticaltext.h"

#include "notes/rtf/document/fontmetrics.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

qreal PointSize(const QTextCharFormat &format)
{
    const qreal points = format.fontPointSize();
    return points > 0 ? points : QFont().pointSizeF();
}

} // namespace

qreal VerticalTextScale(const RtfCollectedTable &table, const RtfCellContent &content, qreal width)
{
    qreal longest = 0; // the widest word, in pixels
    qreal word = 0; // the word going on, which may change its format
    qreal smallest = 0; // the scale that takes its text to the smallest size
    for (qsizetype i = content.first; i < content.end; ++i) {
        const RtfCellOp &op = table.ops[size_t(i)];
        if (op.kind != RtfCellOp::Kind::Text) {
            longest = std::max(longest, word);
            word = 0;
            continue;
        }
        const QTextCharFormat format = table.formats[size_t(op.index)].toCharFormat();
        const QFontMetricsF metrics(format.font());
        smallest = std::max(smallest, kSmallestVerticalTextPoints / PointSize(format));
        const QStringView text = QStringView(table.text).mid(op.start, op.length);
        qsizetype start = 0;
        for (qsizetype at = 0; at <= text.size(); ++at) {
            if (at < text.size() && !text[at].isSpace())
                continue;
            word += metrics.horizontalAdvance(text.mid(start, at - start).toString());
            if (at < text.size()) {
                longest = std::max(longest, word);
                word = 0;
            }
            start = at + 1;
        }
    }
    longest = std::max(longest, word);
    if (longest <= width || width <= 0)
        return 1;
    // A pixel to spare: Qt places glyphs on whole pixels.
    return std::clamp((width - 1) / longest, std::min(smallest, 1.0), 1.0);
}

QTextCharFormat ScaledText(QTextCharFormat format, qreal scale)
{
    if (scale < 1)
        SetPointSize(format, PointSize(format) * scale);
    return format;
}
