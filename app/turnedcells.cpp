#include "app/turnedcells.h"

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/document/turnedtext.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Blocks looked at, at most, however the tables in sight are laid out.
constexpr int kMostBlocks = 4000;

QTextTableCellFormat CellFormat(const QTextTableCell &cell)
{
    return cell.format().toTableCellFormat();
}

// Where the content of `cell` ends: a turned cell's lines have no height.
qreal ContentBottom(const QTextDocument &document, const QTextTableCell &cell)
{
    const QAbstractTextDocumentLayout &layout = *document.documentLayout();
    if (TurnedCellOf(CellFormat(cell)).turn != TextTurn::None)
        return layout.blockBoundingRect(document.findBlock(cell.firstPosition())).top();
    return layout.blockBoundingRect(cell.lastCursorPosition().block()).bottom();
}

// The bottom of a table's row, inside its borders: the lowest of the cells
// that end in it, as Qt makes the row as tall as its tallest cell.
qreal RowBottom(const QTextDocument &document, const QTextTable &table, int row)
{
    qreal bottom = std::numeric_limits<qreal>::lowest();
    for (int column = 0; column < table.columns();) {
        const QTextTableCell cell = table.cellAt(row, column);
        if (!cell.isValid())
            break;
        column = cell.column() + std::max(1, cell.columnSpan());
        if (cell.row() + cell.rowSpan() - 1 != row)
            continue;
        const QTextTableCellFormat format = CellFormat(cell);
        bottom = std::max(bottom,
                          ContentBottom(document, cell) + format.bottomPadding() + format.bottomBorder());
    }
    return bottom;
}

// The turned cell starting at `block`, if one does.
bool TurnedCellAt(const QTextDocument &document, const QTextBlock &block, TurnedCellArea &found)
{
    const QTextTable *table = QTextCursor(block).currentTable();
    if (!table)
        return false;
    const QTextTableCell cell = table->cellAt(block.position());
    if (cell.firstPosition() != block.position())
        return false;
    const QTextTableCellFormat format = CellFormat(cell);
    const TurnedCell turned = TurnedCellOf(format);
    if (turned.turn == TextTurn::None)
        return false;
    const QRectF first = document.documentLayout()->blockBoundingRect(block);
    const qreal bottom = RowBottom(document, *table, cell.row() + cell.rowSpan() - 1) - format.bottomBorder()
        - turned.bottomPadding;
    found = {QRectF(first.left(), first.top(), first.width(), std::max<qreal>(0, bottom - first.top())),
             cell.firstPosition()};
    return true;
}

// A paragraph of a turned cell laid out along its line, from the line's
// start, and how far across it starts.
struct TurnedParagraph
{
    std::unique_ptr<QTextLayout> layout;
    qreal across = 0;
    QList<QTextLayout::FormatRange> selected;
};

// What of `block` is selected, as its layout draws it.
QList<QTextLayout::FormatRange> Selected(const QTextBlock &block, int from, int to, const MarksLook &look)
{
    const int start = std::max(from, block.position()) - block.position();
    const int end = std::min(to, block.position() + block.length() - 1) - block.position();
    if (start >= end)
        return {};
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = end - start;
    range.format.setBackground(look.highlight);
    range.format.setForeground(look.highlightedText);
    return {range};
}

// Whether Qt highlights all of `cell`, as it does the cells of a selection
// that spans cells of one table.
bool WholeCellSelected(const QTextDocument &document, const QTextTableCell &cell, const MarksLook &look)
{
    QTextCursor selection(document.findBlock(look.selectionStart));
    selection.setPosition(look.selectionStart);
    selection.setPosition(look.selectionEnd, QTextCursor::KeepAnchor);
    int row = 0;
    int rows = 0;
    int column = 0;
    int columns = 0;
    selection.selectedTableCells(&row, &rows, &column, &columns);
    return rows > 0
        && selection.currentTable() == QTextCursor(document.findBlock(cell.firstPosition())).currentTable()
        && cell.row() >= row && cell.row() < row + rows && cell.column() >= column
        && cell.column() < column + columns;
}

// How tall a turned cell's lines stand across, all at its top.
qreal AcrossHeight(const QTextDocument &document, const QTextTableCell &cell)
{
    qreal height = 0;
    for (QTextBlock block = document.findBlock(cell.firstPosition());
         block.isValid() && block.position() <= cell.lastPosition(); block = block.next())
        height = std::max(height, document.documentLayout()->blockBoundingRect(block).height());
    return height;
}

std::unique_ptr<QTextLayout> LayOutTurned(const QTextBlock &block, const QFont &font, qreal length)
{
    const QTextBlockFormat paragraph = TurnedParagraphAcross(block.blockFormat());
    auto layout = std::make_unique<QTextLayout>(block.text(), font);
    QList<QTextLayout::FormatRange> formats = block.textFormats();
    for (QTextLayout::FormatRange &range : formats)
        range.format = TurnedTextAcross(range.format);
    layout->setFormats(formats);
    QTextOption option(paragraph.alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(paragraph.layoutDirection() == Qt::RightToLeft ? Qt::RightToLeft
                                                                           : Qt::LeftToRight);
    layout->setTextOption(option);
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        const qreal indent = line.lineNumber() == 0 ? paragraph.textIndent() : 0;
        line.setLineWidth(
            std::max<qreal>(1, length - paragraph.leftMargin() - paragraph.rightMargin() - indent));
        line.setPosition(QPointF(paragraph.leftMargin() + indent, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

} // namespace

std::vector<TurnedCellArea> TurnedCellsIn(const QTextDocument &document, const QRectF &shown)
{
    std::vector<TurnedCellArea> cells;
    const QAbstractTextDocumentLayout *layout = document.documentLayout();
    const auto look = [&](const QTextBlock &block) {
        TurnedCellArea cell;
        if (TurnedCellAt(document, block, cell) && cell.area.intersects(shown.adjusted(-1, -1, 1, 1)))
            cells.push_back(cell);
    };
    const auto inRoot
        = [&](const QTextBlock &block) { return document.frameAt(block.position()) == document.rootFrame(); };
    // From what is in sight down, then back up to the cells that start
    // above it: no further than a turned line is long or a row of the file
    // is tall, at most.
    const QTextBlock first = document.findBlock(std::max(0, layout->hitTest(shown.topLeft(), Qt::FuzzyHit)));
    QTextBlock block = first;
    for (int seen = 0; block.isValid() && seen < kMostBlocks; block = block.next(), ++seen) {
        if (layout->blockBoundingRect(block).top() > shown.bottom() && inRoot(block))
            break;
        look(block);
    }
    const qreal reach
        = TwipsToDocumentPixels(std::max(RtfLimit::kMaxTurnedLineTwips, RtfLimit::kMaxRowTwips)) + 1;
    block = first.previous();
    for (int seen = 0; block.isValid() && seen < kMostBlocks; block = block.previous(), ++seen) {
        if (layout->blockBoundingRect(block).bottom() < shown.top() - reach && inRoot(block))
            break;
        look(block);
    }
    return cells;
}

void DrawTurnedCell(QPainter &painter, const QTextDocument &document, const TurnedCellArea &cell,
                    const MarksLook &look)
{
    const QTextTable *table = QTextCursor(document.findBlock(cell.position)).currentTable();
    if (!table)
        return;
    const QTextTableCell found = table->cellAt(cell.position);
    const QTextTableCellFormat format = CellFormat(found);
    const TurnedCell turned = TurnedCellOf(format);
    const bool whole = WholeCellSelected(document, found, look);
    const int from = whole ? found.firstPosition() : look.selectionStart;
    const int to = whole ? found.lastPosition() : look.selectionEnd;
    if (from < found.lastPosition() && to > found.firstPosition()) {
        // Qt highlights the selected text across, in its lines of no height
        // at the cell's top: the highlight is drawn turned instead.
        // Qt's highlight reaches a pixel past the lines, into the padding.
        const QRectF band(cell.area.topLeft(), QSizeF(cell.area.width(), AcrossHeight(document, found)));
        painter.fillRect(
            band.adjusted(-std::min<qreal>(1, format.leftPadding()), -std::min<qreal>(1, format.topPadding()),
                          std::min<qreal>(1, format.rightPadding()), 1)
                .toAlignedRect(),
            format.background().style() != Qt::NoBrush ? format.background() : QBrush(look.base));
    }
    // Qt sets a line's end a pixel past its width: a pixel to spare keeps
    // text set to the end inside the cell.
    const qreal length = std::max(cell.area.height(), turned.lineLength) - 1;
    std::vector<TurnedParagraph> paragraphs;
    qreal across = 0;
    qreal below = 0; // the paragraph before's space after it
    for (QTextBlock block = document.findBlock(cell.position);
         block.isValid() && block.position() <= found.lastPosition(); block = block.next()) {
        const QTextBlockFormat paragraph = TurnedParagraphAcross(block.blockFormat());
        if (!paragraphs.empty())
            across += std::max(below, paragraph.topMargin());
        below = paragraph.bottomMargin();
        paragraphs.push_back(
            {LayOutTurned(block, document.defaultFont(), length), across, Selected(block, from, to, look)});
        across += paragraphs.back().layout->boundingRect().height();
    }
    // Lines stand across the cell as it aligns them, its top being where
    // they start.
    const qreal room = std::max<qreal>(0, cell.area.width() - across);
    const qreal shift = turned.across == Qt::AlignBottom ? room
        : turned.across == Qt::AlignVCenter              ? room / 2
                                                         : 0;
    painter.save();
    if (turned.turn == TextTurn::Left) {
        painter.translate(cell.area.bottomLeft());
        painter.rotate(-90);
    } else {
        painter.translate(cell.area.topRight());
        painter.rotate(90);
    }
    painter.setPen(look.text);
    for (const TurnedParagraph &paragraph : paragraphs)
        paragraph.layout->draw(&painter, QPointF(0, shift + paragraph.across), paragraph.selected);
    painter.restore();
}

void PaintTurnedCells(QPainter &painter, const NotesInSight &sight)
{
    for (const TurnedCellArea &cell : TurnedCellsIn(sight.document, sight.shown))
        DrawTurnedCell(painter, sight.document, cell, sight.look);
}

QMimeData *TurnedTextMimeData(const QTextCursor &selection)
{
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(selection.selection());
    if (!HasTurnedCells(copy))
        return nullptr;
    SetTurnedTextAcross(copy);
    auto *data = new QMimeData;
    data->setHtml(copy.toHtml());
    data->setText(selection.selection().toPlainText());
    return data;
}
