#include "app/borderpainter.h"

#include "notes/rtf/document/paragraphborders.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>

namespace {

// A block's text area in the document: from its first line's top to where
// its last line ends (the line's pitch, which may be less than the height
// Qt gives its glyphs), and across the width its lines may take, hanging
// first line included.
QRectF TextArea(const QTextBlock &block, QPointF topLeft)
{
    const QTextLayout *layout = block.layout();
    const QTextLine first = layout->lineAt(0);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const QTextBlockFormat format = block.blockFormat();
    const qreal left = topLeft.x() + format.leftMargin() + std::min<qreal>(0, format.textIndent());
    const qreal right = topLeft.x() + last.x() + last.width();
    return QRectF(QPointF(left, topLeft.y() + first.y()),
                  QPointF(right, topLeft.y() + last.y() + format.lineHeight(last.height(), 1)));
}

bool SameCell(const QTextBlock &a, const QTextBlock &b)
{
    const QTextDocument *document = a.document();
    QTextFrame *frame = document->frameAt(a.position());
    if (frame != document->frameAt(b.position()))
        return false;
    const auto *table = qobject_cast<QTextTable *>(frame);
    return !table || table->cellAt(a.position()) == table->cellAt(b.position());
}

// Whether `neighbour` is framed with `block`: the same borders and indents,
// in the same cell.
bool FramedTogether(const QTextBlock &block, const QTextBlock &neighbour, const ParagraphBorders &borders)
{
    if (!neighbour.isValid() || !neighbour.layout() || neighbour.layout()->lineCount() == 0)
        return false;
    const QTextBlockFormat mine = block.blockFormat();
    const QTextBlockFormat theirs = neighbour.blockFormat();
    return ParagraphBordersOf(theirs) == borders && mine.leftMargin() == theirs.leftMargin()
        && mine.rightMargin() == theirs.rightMargin() && SameCell(block, neighbour);
}

// The line or lines of `border` beside the text's edge `along`, its space
// away from it in the direction `outwards`.
void AddLine(std::vector<BorderStroke> &strokes, const ParagraphBorderLine &border, QLineF along,
             QPointF outwards)
{
    Qt::PenStyle style = Qt::SolidLine;
    if (border.style == ParagraphBorderLine::Style::Dotted)
        style = Qt::DotLine;
    else if (border.style == ParagraphBorderLine::Style::Dashed)
        style = Qt::DashLine;
    const auto at = [&](qreal distance) { return along.translated(outwards * distance); };
    const qreal middle = border.space + border.width / 2;
    strokes.push_back({at(middle), border.width, border.colour, style});
    if (border.style == ParagraphBorderLine::Style::Double)
        strokes.push_back({at(middle + 2 * border.width), border.width, border.colour, style});
}

} // namespace

std::vector<BorderStroke> ParagraphBorderStrokes(const QTextBlock &block, QPointF topLeft)
{
    std::vector<BorderStroke> strokes;
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return strokes;
    if (HasNoteRule(block.blockFormat())) {
        const QRectF text = TextArea(block, topLeft);
        const qreal y = text.top() - kNoteRuleRoom / 2;
        strokes.push_back(
            {QLineF(text.left(), y, text.left() + text.width() / 4, y), 1, QColor(), Qt::SolidLine});
    }
    const ParagraphBorders borders = ParagraphBordersOf(block.blockFormat());
    if (std::none_of(borders.begin(), borders.end(),
                     [](const ParagraphBorderLine &line) { return line.Drawn(); }))
        return strokes;
    // In RtfParaBorder's order.
    const auto &[topLine, leftLine, bottomLine, rightLine, betweenLine] = borders;
    const QRectF text = TextArea(block, topLeft);
    const QAbstractTextDocumentLayout *documentLayout = block.document()->documentLayout();
    const QTextBlock previous = block.previous();
    const bool withPrevious = FramedTogether(block, previous, borders);
    const bool withNext = FramedTogether(block, block.next(), borders);
    // The frame runs on through the paragraphs it holds, from one's text to
    // the next one's.
    const qreal top = withPrevious
        ? TextArea(previous, documentLayout->blockBoundingRect(previous).topLeft()).bottom()
        : text.top() - topLine.Reach();
    const qreal bottom = withNext ? text.bottom() : text.bottom() + bottomLine.Reach();
    const qreal left = text.left() - leftLine.Reach();
    const qreal right = text.right() + rightLine.Reach();
    if (leftLine.Drawn())
        AddLine(strokes, leftLine, QLineF(text.left(), top, text.left(), bottom), QPointF(-1, 0));
    if (rightLine.Drawn())
        AddLine(strokes, rightLine, QLineF(text.right(), top, text.right(), bottom), QPointF(1, 0));
    if (!withPrevious && topLine.Drawn())
        AddLine(strokes, topLine, QLineF(left, text.top(), right, text.top()), QPointF(0, -1));
    if (withPrevious && betweenLine.Drawn())
        AddLine(strokes, betweenLine, QLineF(left, text.top(), right, text.top()), QPointF(0, -1));
    if (!withNext && bottomLine.Drawn())
        AddLine(strokes, bottomLine, QLineF(left, text.bottom(), right, text.bottom()), QPointF(0, 1));
    return strokes;
}

void DrawBorderStroke(QPainter &painter, const BorderStroke &stroke, const QColor &textColour)
{
    // A line thinner than a pixel still shows, a pixel wide.
    QPen pen(stroke.colour.isValid() ? stroke.colour : textColour, std::max<qreal>(stroke.width, 1),
             stroke.style, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(stroke.line);
}

void PaintParagraphBorders(QPainter &painter, const QTextBlock &block, QPointF topLeft,
                           const QColor &textColour)
{
    for (const BorderStroke &stroke : ParagraphBorderStrokes(block, topLeft))
        DrawBorderStroke(painter, stroke, textColour);
}
