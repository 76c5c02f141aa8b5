#include "app/underlinepainter.h"

#include "notes/rtf/document/doubleunderline.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

QColor UnderlineColour(const QTextCharFormat &format)
{
    if (format.underlineColor().isValid())
        return format.underlineColor();
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        return format.foreground().color();
    return {};
}

} // namespace

std::vector<SecondUnderline> SecondUnderlines(const QTextBlock &block, QPointF topLeft)
{
    std::vector<SecondUnderline> underlines;
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return underlines;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (!HasDoubleUnderline(format))
            continue;
        const QFontMetricsF metrics(format.font().resolve(block.document()->defaultFont()));
        const qreal width = std::max<qreal>(1, metrics.lineWidth());
        const int from = fragment.position() - block.position();
        const int to = from + fragment.length();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int start = std::max(from, line.textStart());
            const int end = std::min(to, line.textStart() + line.textLength());
            if (start >= end)
                continue;
            // Below Qt's line (at the underline position rounded down a
            // pixel's middle) with a gap as wide as a line and a pixel.
            const qreal qtLine = std::ceil(metrics.underlinePos()) + 0.5;
            const qreal y = topLeft.y() + line.y() + line.ascent() + qtLine + std::ceil(2 * width + 1);
            underlines.push_back(
                {QLineF(topLeft.x() + line.cursorToX(start), y, topLeft.x() + line.cursorToX(end), y), width,
                 UnderlineColour(format)});
        }
    }
    return underlines;
}

void DrawSecondUnderline(QPainter &painter, const SecondUnderline &underline, const QColor &textColour)
{
    const QLineF &line = underline.line;
    painter.fillRect(QRectF(line.x1(), line.y1() - underline.width / 2, line.dx(), underline.width),
                     underline.colour.isValid() ? underline.colour : textColour);
}

void PaintSecondUnderlines(QPainter &painter, const QTextBlock &block, QPointF topLeft,
                           const QColor &textColour)
{
    for (const SecondUnderline &underline : SecondUnderlines(block, topLeft))
        DrawSecondUnderline(painter, underline, textColour);
}
