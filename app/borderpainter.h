#pragma once

#include <QColor>
#include <QLineF>

#include <vector>

class QPainter;
class QTextBlock;

// How the notes box draws paragraph borders (notes/rtf/document/
// paragraphborders.h), which Qt does not: around the paragraph's text at
// their space from it, one frame round paragraphs that share them. The
// box's list of marks (app/notemarks.cpp) names PaintParagraphBorders.

// A line of a border, along its middle, in the document's coordinates.
struct BorderStroke
{
    QLineF line;
    qreal width = 1;
    QColor colour; // invalid: the text's
    Qt::PenStyle style = Qt::SolidLine;
};

// The lines of a block's borders, for a block that is laid out; `topLeft`
// is where its layout sits in the document (blockBoundingRect).
std::vector<BorderStroke> ParagraphBorderStrokes(const QTextBlock &block, QPointF topLeft);
void DrawBorderStroke(QPainter &painter, const BorderStroke &stroke, const QColor &textColour);
// Draws a block's borders and the notes' rule (see NoteMark::paint).
void PaintParagraphBorders(QPainter &painter, const QTextBlock &block, QPointF topLeft,
                           const QColor &textColour);
