#pragma once

#include <QList>
#include <QTextBlockFormat>

// Tab leaders and bar tabs as a paragraph's block format carries them. Qt
// lays tab stops out but draws nothing in them, and knows no bar tabs: the
// notes box draws both over the text (app/tabmarkpainter.h).

// What fills the space a tab takes on its way to a stop.
enum class TabLeader : quint8 { None, Dots, MiddleDots, Hyphens, Underline, ThickLine, Equals };

// A stop with a leader, at a position as Qt's tab positions give it (pixels
// from the start of the line).
struct TabLeaderStop
{
    qreal position = 0;
    TabLeader leader = TabLeader::None;
};

void SetTabLeaders(QTextBlockFormat &format, const QList<TabLeaderStop> &stops);
void ClearTabLeaders(QTextBlockFormat &format);
QList<TabLeaderStop> TabLeaders(const QTextBlockFormat &format);

// Bar tabs (\tb): vertical lines through a paragraph, at positions in pixels
// from its left edge before its indents. Not stops: text never goes there.
void SetTabBars(QTextBlockFormat &format, const QList<qreal> &positions);
QList<qreal> TabBars(const QTextBlockFormat &format);

// Whether `format` is a paragraph's with leaders, or with bars.
bool HasTabLeaders(const QTextFormat &format);
bool HasTabBars(const QTextFormat &format);
