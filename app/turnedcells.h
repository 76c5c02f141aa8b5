#pragma once

#include "app/notesinsight.h"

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

// Draws the text of the turned cell `cell` turned, in its formats, its
// selected text highlighted.
void DrawTurnedCell(QPainter &painter, const QTextDocument &document, const TurnedCellArea &cell,
                    const MarksLook &look);

// The box's list of marks draws the turned cells in sight with this.
void PaintTurnedCells(QPainter &painter, const NotesInSight &sight);

// What copying `selection` gives, with its turned text set across as it is
// elsewhere; null where it holds none.
QMimeData *TurnedTextMimeData(const QTextCursor &selection);
