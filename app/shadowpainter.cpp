#include "app/shadowpainter.h"

#include "notes/rtf/document/textshadow.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

void PaintTextShadows(QPainter &painter, const QTextBlock &block, QPointF topLeft, const QColor &)
{
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return;
    const QPointF offset = topLeft + QPointF(1.5, 1.5);
    painter.setPen(QColor(160, 160, 160));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!HasTextShadow(fragment.charFormat()))
            continue;
        const int from = fragment.position() - block.position();
        for (const QGlyphRun &run : layout->glyphRuns(from, fragment.length()))
            painter.drawGlyphRun(offset, run);
    }
}
