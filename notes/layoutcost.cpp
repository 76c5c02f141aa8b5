#include "notes/layoutcost.h"

#include "notes/notecost.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

void AddFrame(const QTextFrame &frame, qint64 weight, NotesLayoutPiece *piece);

void AddParagraph(const QTextBlock &block, qint64 weight, NotesLayoutPiece *piece)
{
    qint64 fragments = 0;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
        ++fragments;
    const qint64 runs = qMax<qint64>(0, fragments - 1);
    piece->characters += block.length();
    piece->runs += runs;
    piece->cost += weight * (block.length() + kRunCost * runs);
}

// What a frame's iterator passes over: paragraphs and frames within it.
void AddContent(QTextFrame::iterator it, qint64 weight, NotesLayoutPiece *piece)
{
    for (; !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame())
            AddFrame(*child, qobject_cast<const QTextTable *>(child) ? weight * 2 : weight, piece);
        else
            AddParagraph(it.currentBlock(), weight, piece);
    }
}

bool HasBorder(const QTextTableCellFormat &format)
{
    return format.topBorder() > 0 || format.bottomBorder() > 0 || format.leftBorder() > 0
        || format.rightBorder() > 0;
}

void AddTable(const QTextTable &table, qint64 weight, NotesLayoutPiece *piece)
{
    const bool tableBorder = table.format().border() > 0;
    for (int row = 0; row < table.rows(); ++row) {
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            // A merged cell is met once, at its first row and column.
            if (!cell.isValid() || cell.row() != row || cell.column() != column)
                continue;
            const bool bordered = tableBorder || HasBorder(cell.format().toTableCellFormat());
            ++piece->cells;
            piece->cost += weight * kCellCost * (bordered ? 2 : 1);
            AddContent(cell.begin(), weight, piece);
        }
    }
}

void AddFrame(const QTextFrame &frame, qint64 weight, NotesLayoutPiece *piece)
{
    if (const auto *table = qobject_cast<const QTextTable *>(&frame))
        AddTable(*table, weight, piece);
    else
        AddContent(frame.begin(), weight, piece);
}

QString Tr(const char *text)
{
    return QCoreApplication::translate("NoteFile", text);
}

} // namespace

NotesLayoutPiece CostliestLayoutPiece(const QTextDocument &document)
{
    NotesLayoutPiece costliest;
    for (QTextFrame::iterator it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        NotesLayoutPiece piece;
        if (const QTextFrame *frame = it.currentFrame()) {
            piece.table = qobject_cast<const QTextTable *>(frame) != nullptr;
            AddFrame(*frame, 1, &piece);
        } else if (const QTextBlock block = it.currentBlock();
                   qint64(block.length()) * (1 + kRunCost) > kMostPieceCost) {
            AddParagraph(block, 1, &piece);
        } else {
            // Too short to pass the limit, whatever its runs: not worth
            // walking them.
            piece.characters = block.length();
            piece.cost = block.length();
        }
        if (piece.cost > costliest.cost)
            costliest = piece;
    }
    return costliest;
}

qint64 TablesCost(const QTextDocument &document)
{
    NotesLayoutPiece tables;
    const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
    for (const QTextFrame *frame : frames) {
        if (qobject_cast<const QTextTable *>(frame))
            AddFrame(*frame, 1, &tables);
    }
    return tables.cost;
}

QString WhyTooSlowToLayOut(const NotesLayoutPiece &piece, qint64 fileBytes)
{
    if (piece.cost <= kMostPieceCost)
        return {};
    const QLocale locale = QLocale::system();
    const QString size = FileSizeText(fileBytes);
    if (piece.table) {
        const QString asCells = locale.toString(piece.cost / kCellCost);
        const QString most = locale.toString(kMostPieceCost / kCellCost);
        return Tr("The file holds %1 with a table too slow for the notes box to lay out: its %2 cells "
                  "and their %3 characters take as long as %4 plain cells, and the box would stop for "
                  "a second or more at every key typed in it; it lays out at most %5 in one table.")
            .arg(size, locale.toString(piece.cells), locale.toString(piece.characters), asCells, most);
    }
    return Tr("The file holds %1 with a paragraph too slow for the notes box to lay out: its %2 "
              "characters change their formatting %3 times, and the box would stop for a second or more "
              "at every key typed in it.")
        .arg(size, locale.toString(piece.characters), locale.toString(piece.runs));
}
