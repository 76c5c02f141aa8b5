#include "app/tabmarkpainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kSmallestLeader = 2; // pixels: a tab that takes less shows none

// The character a leader repeats; none for lines.
QChar LeaderCharacter(TabLeader leader)
{
    switch (leader) {
    case TabLeader::Dots:
        return u'.';
    case TabLeader::MiddleDots:
        return QChar(0x00B7);
    case TabLeader::Hyphens:
        return u'-';
    case TabLeader::Equals:
        return u'=';
    default:
        return {};
    }
}

// The stop a tab at `x` (from the line's start) went to: Qt takes the first
// one past it.
TabLeader LeaderAfter(const QList<TabLeaderStop> &stops, const QList<QTextOption::Tab> &tabs, qreal x)
{
    for (const QTextOption::Tab &tab : tabs) {
        if (tab.position <= x + 0.01)
            continue;
        for (const TabLeaderStop &stop : stops) {
            if (qFuzzyCompare(stop.position, tab.position))
                return stop.leader;
        }
        return TabLeader::None;
    }
    return TabLeader::None;
}

} // namespace

std::vector<TabLeaderRun> TabLeaderRuns(const QTextBlock &block, QPointF topLeft)
{
    std::vector<TabLeaderRun> runs;
    const QTextBlockFormat format = block.blockFormat();
    const QList<TabLeaderStop> stops = TabLeaders(format);
    const QTextLayout *layout = block.layout();
    if (stops.isEmpty() || !layout || layout->lineCount() == 0)
        return runs;
    const QList<QTextOption::Tab> tabs = format.tabPositions();
    const QString text = block.text();
    for (qsizetype at = text.indexOf(u'\t'); at >= 0; at = text.indexOf(u'\t', at + 1)) {
        const QTextLine line = layout->lineForTextPosition(int(at));
        if (!line.isValid())
            continue;
        const qreal left = line.cursorToX(int(at));
        const qreal right = line.cursorToX(int(at) + 1);
        const TabLeader leader = LeaderAfter(stops, tabs, left - line.x());
        if (leader == TabLeader::None || right - left < kSmallestLeader)
            continue;
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + int(at) + 1);
        const QTextCharFormat chr = cursor.charFormat();
        const QColor colour
            = chr.hasProperty(QTextFormat::ForegroundBrush) ? chr.foreground().color() : QColor();
        runs.push_back({topLeft.x() + left, topLeft.x() + right, topLeft.y() + line.y() + line.ascent(),
                        leader, chr.font(), colour});
    }
    return runs;
}

std::vector<QLineF> TabBarLines(const QTextBlock &block, QPointF topLeft)
{
    std::vector<QLineF> lines;
    const QTextBlockFormat format = block.blockFormat();
    const QTextLayout *layout = block.layout();
    const QList<qreal> positions = TabBars(format);
    if (positions.isEmpty() || !layout || layout->lineCount() == 0)
        return lines;
    const QTextLine first = layout->lineAt(0);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const qreal top = topLeft.y() + first.y();
    const qreal bottom = topLeft.y() + last.y() + last.height();
    for (const qreal position : positions) {
        const qreal x = topLeft.x() + position;
        lines.emplace_back(QPointF(x, top), QPointF(x, bottom));
    }
    return lines;
}

void DrawTabLeader(QPainter &painter, const TabLeaderRun &run, const QColor &textColour)
{
    const QColor colour = run.colour.isValid() ? run.colour : textColour;
    const QFontMetricsF metrics(run.font);
    if (run.leader == TabLeader::Underline || run.leader == TabLeader::ThickLine) {
        const qreal width = run.leader == TabLeader::ThickLine ? std::max(2.0, metrics.lineWidth() * 2)
                                                               : std::max(1.0, metrics.lineWidth());
        const qreal y = run.baseline + metrics.underlinePos();
        painter.fillRect(QRectF(run.left, y - width / 2, run.right - run.left, width), colour);
        return;
    }
    const QString glyph(LeaderCharacter(run.leader));
    const qreal advance = metrics.horizontalAdvance(glyph);
    // On a grid of the glyph's advance, so leaders above each other line up
    // as word processors draw them; clear of the text on both sides.
    const qreal start = advance > 0 ? std::ceil(run.left / advance) * advance : 0;
    const auto count = advance > 0 ? qsizetype(std::floor((run.right - start) / advance)) : 0;
    if (count <= 0)
        return;
    painter.save();
    painter.setFont(run.font);
    painter.setPen(colour);
    painter.drawText(QPointF(start, run.baseline), glyph.repeated(count));
    painter.restore();
}

void PaintTabLeaders(QPainter &painter, const QTextBlock &block, QPointF topLeft, const QColor &textColour)
{
    for (const TabLeaderRun &run : TabLeaderRuns(block, topLeft))
        DrawTabLeader(painter, run, textColour);
}

void PaintTabBars(QPainter &painter, const QTextBlock &block, QPointF topLeft, const QColor &textColour)
{
    const std::vector<QLineF> bars = TabBarLines(block, topLeft);
    if (bars.empty())
        return;
    painter.setPen(QPen(textColour, 1));
    for (const QLineF &bar : bars)
        painter.drawLine(bar);
}
