#pragma once

#include "notes/rtf/document/tabmarks.h"

#include <QColor>
#include <QFont>
#include <QLineF>

#include <vector>

class QPainter;
class QTextBlock;

// How the notes box draws the tab leaders and bar tabs of a laid-out
// paragraph (notes/rtf/document/tabmarks.h), over the text Qt draws. The
// box's list of marks (app/notemarks.cpp) names PaintTabLeaders and
// PaintTabBars.

// A leader as laid out: from `left` to `right` on the line whose baseline is
// at `baseline`, in the document's coordinates, drawn in the tab's font and
// colour.
struct TabLeaderRun
{
    qreal left = 0;
    qreal right = 0;
    qreal baseline = 0;
    TabLeader leader = TabLeader::None;
    QFont font;
    QColor colour; // invalid: the text's colour
};

// The leaders of a block that is laid out; `topLeft` is where the block's
// layout sits in the document (QAbstractTextDocumentLayout::blockBoundingRect).
std::vector<TabLeaderRun> TabLeaderRuns(const QTextBlock &block, QPointF topLeft);
void DrawTabLeader(QPainter &painter, const TabLeaderRun &run, const QColor &textColour);

// The bars of a block that is laid out, as lines in the document's
// coordinates (see TabLeaderRuns), each from its first line's top to its
// last line's bottom.
std::vector<QLineF> TabBarLines(const QTextBlock &block, QPointF topLeft);

// Draw a block's leaders, its bars (see NoteMark::paint).
void PaintTabLeaders(QPainter &painter, const QTextBlock &block, QPointF topLeft, const QColor &textColour);
void PaintTabBars(QPainter &painter, const QTextBlock &block, QPointF topLeft, const QColor &textColour);
