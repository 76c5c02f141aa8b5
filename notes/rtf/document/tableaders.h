#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QTextBlockFormat>

#include <vector>

class QPainter;
class QTextBlock;
class QTextDocument;

// What fills the space a tab takes on its way to a stop: Qt lays tab stops
// out but draws nothing in them, so a paragraph's block format carries its
// leaders and the notes box draws them over the text.
enum class TabLeader : quint8 { None, Dots, MiddleDots, Hyphens, Underline, ThickLine, Equals };

// A stop with a leader, at a position as Qt's tab positions give it (pixels
// from the start of the line).
struct TabLeaderStop
{
    qreal position = 0;
    TabLeader leader = TabLeader::None;
};

void SetTabLeaders(QTextBlockFormat &format, const QList<TabLeaderStop> &stops);
QList<TabLeaderStop> TabLeaders(const QTextBlockFormat &format);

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

// Bar tabs (\tb): vertical lines through a paragraph, at positions in pixels
// from its left edge before its indents. Not stops: text never goes there.
void SetTabBars(QTextBlockFormat &format, const QList<qreal> &positions);
// The bars of a block that is laid out, as lines in the document's
// coordinates (see TabLeaderRuns), each from its first line's top to its
// last line's bottom.
std::vector<QLineF> TabBarLines(const QTextBlock &block, QPointF topLeft);

// Whether any paragraph of `document` has leaders or bars: looked up in its
// formats, which Qt keeps once each, not in its blocks.
bool HasTabMarks(const QTextDocument &document);
