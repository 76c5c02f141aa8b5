#pragma once

#include <QtCore/qnamespace.h>

class QTextBlockFormat;
class QTextCharFormat;
class QTextDocument;
class QTextFormat;
class QTextTableCellFormat;

// A table cell whose text word processors turn a quarter: \cltxbtlr to the
// left (read upward, lines from the cell's left edge), \cltxtbrl to the right
// (read downward, lines from its right edge). Qt sets a cell's text across
// only. Such a cell keeps its text, so that it is saved, selected, copied and
// read aloud as ever, but laid out as lines of no height in a clear colour,
// and its padding makes the row as tall as the turned text's longest line;
// the notes box draws the text turned (app/turnedcells.h).

enum class TextTurn : quint8 { None, Left, Right };

// What the notes box needs to draw a cell's text turned, in pixels.
struct TurnedCell
{
    TextTurn turn = TextTurn::None;
    qreal lineLength = 0; // where its lines break, at the shortest
    qreal bottomPadding = 0; // the file's; the cell's own holds the turned text's room
    // \clvertal*: where the lines stand across the cell, top being where
    // they start (the left of text turned left, the right of text turned right).
    Qt::Alignment across = Qt::AlignTop;
};

void SetTurnedCell(QTextTableCellFormat &format, const TurnedCell &cell);
TurnedCell TurnedCellOf(const QTextTableCellFormat &format);

// A turned cell's text and paragraphs: hidden, remembering what they were,
// and as they were.
void HideTurnedText(QTextCharFormat &format);
QTextCharFormat TurnedTextAcross(QTextCharFormat format);
void HideTurnedParagraph(QTextBlockFormat &format);
QTextBlockFormat TurnedParagraphAcross(QTextBlockFormat format);
bool IsTurnedText(const QTextCharFormat &format);

// Whether the cell or text of `format` is turned.
bool IsTurned(const QTextFormat &format);
// Whether any cell or text of `document` is turned: looked up in its
// formats, which Qt keeps once each.
bool HasTurnedCells(const QTextDocument &document);
// Sets every turned text and paragraph of `document` across again, as a
// copy taken from the notes shows them elsewhere.
void SetTurnedTextAcross(QTextDocument &document);
