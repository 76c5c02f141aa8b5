#pragma once

#include <QColor>
#include <QLineF>

#include <vector>

class QPainter;
class QTextBlock;

// How the notes box draws the second line of a double underline
// (notes/rtf/document/doubleunderline.h), below the one Qt draws. The box's
// list of marks (app/notemarks.cpp) names PaintSecondUnderlines.

// A second line as laid out, in the document's coordinates, as thick as the
// underline Qt draws, in its colour (invalid: the text's).
struct SecondUnderline
{
    QLineF line;
    qreal width = 1;
    QColor colour;
};

// The second lines of a block that is laid out; `topLeft` is where the
// block's layout sits in the document (blockBoundingRect).
std::vector<SecondUnderline> SecondUnderlines(const QTextBlock &block, QPointF topLeft);
void DrawSecondUnderline(QPainter &painter, const SecondUnderline &underline, const QColor &textColour);
// Draws a block's second lines (see NoteMark::paint).
void PaintSecondUnderlines(QPainter &painter, const QTextBlock &block, QPointF topLeft,
                           const QColor &textColour);
