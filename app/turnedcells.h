#pragma once

#include <QColor>
#include <QRectF>

#include <vector>

class QMimeData;
class QPainter;
class QTextCursor;
class QTextDocument;

// How the notes box shows the text of turned cells
// (notes/rtf/document/turnedtext.h), which Qt lays out hidden, across.

// A turned cell as laid out, in the document's coordinates: its text area,
// from the top of its row to the bottom (the file's padding inside), and
// its first position.
struct TurnedCellArea
{
    QRectF area;
    int position = 0;
};

// The turned cells of `document` that reach into `shown`.
std::vector<TurnedCellArea> TurnedCellsIn(const QTextDocument &document, const QRectF &shown);
// The box's colours and selection, which a turned cell's text is drawn with.
struct TurnedCellLook
{
    QColor text; // of text without a colour of its own
    QColor base; // of a cell without shading
    QColor highlight;
    QColor highlightedText;
    int selectionStart = 0;
    int selectionEnd = 0;
};

// Draws the text of the turned cell `cell` turned, in its formats, its
// selected text highlighted.
void DrawTurnedCell(QPainter &painter, const QTextDocument &document, const TurnedCellArea &cell,
                    const TurnedCellLook &look);

// What copying `selection` gives, with its turned text set across as it is
// elsewhere; null where it holds none.
QMimeData *TurnedTextMimeData(const QTextCursor &selection);
