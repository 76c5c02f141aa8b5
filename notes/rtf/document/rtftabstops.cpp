#include "notes/rtf/document/rtftabstops.h"

#include "notes/rtf/document/rtflimits.h"

#include <algorithm>
#include <vector>

namespace {

// Left stops are LeftStop's.
QTextOption::TabType QtTabType(RtfTabStop::Kind kind, bool decimalPoints)
{
    switch (kind) {
    case RtfTabStop::Kind::Center:
        return QTextOption::CenterTab;
    case RtfTabStop::Kind::Right:
        return QTextOption::RightTab;
    case RtfTabStop::Kind::Decimal:
        return decimalPoints ? QTextOption::DelimiterTab : QTextOption::RightTab;
    case RtfTabStop::Kind::Left:
        break;
    }
    return QTextOption::LeftTab;
}

QChar QtDelimiter(RtfTabStop::Kind kind, bool decimalPoints)
{
    return kind == RtfTabStop::Kind::Decimal && decimalPoints ? QChar(u'.') : QChar();
}

} // namespace

QTextOption::Tab LeftStop(qreal position)
{
    return QTextOption::Tab(position, QTextOption::DelimiterTab, QChar(kLeftStopDelimiter));
}

bool IsLeftStop(const QTextOption::Tab &tab)
{
    return tab.type == QTextOption::LeftTab
        || (tab.type == QTextOption::DelimiterTab && tab.delimiter == QChar(kLeftStopDelimiter));
}

RtfQtTabs QtTabsFor(const RtfParaFormat &para, int defaultTab, bool decimalPoints)
{
    std::vector<RtfTabStop> stops(para.tabs.cbegin(), para.tabs.cend());
    if (para.firstIndent < 0) {
        RtfTabStop indent;
        indent.position = para.leftIndent;
        stops.push_back(indent);
    }
    // One stop a position: the file's own before the indent's.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const RtfTabStop &a, const RtfTabStop &b) { return a.position < b.position; });
    stops.erase(
        std::unique(stops.begin(), stops.end(),
                    [](const RtfTabStop &a, const RtfTabStop &b) { return a.position == b.position; }),
        stops.end());

    RtfQtTabs tabs;
    // Qt sets a line no further left than the box's edge: a negative
    // indent starts it there, and the file's stops stand from that edge.
    const int lineStart = std::max(0, para.leftIndent) + para.firstIndent;
    for (const RtfTabStop &stop : stops) {
        if (stop.position <= lineStart)
            continue; // behind the line's start: Qt would never reach it
        const qreal position = TwipsToDocumentPixels(stop.position - lineStart);
        if (stop.kind == RtfTabStop::Kind::Left)
            tabs.positions.append(LeftStop(position));
        else
            tabs.positions.append(QTextOption::Tab(position, QtTabType(stop.kind, decimalPoints),
                                                   QtDelimiter(stop.kind, decimalPoints)));
        if (stop.leader != TabLeader::None)
            tabs.leaders.append({position, stop.leader});
    }
    if (defaultTab > 0 && lineStart % defaultTab != 0) {
        const int last = stops.empty() ? lineStart : std::max(lineStart, stops.back().position);
        for (int position = (last / defaultTab + 1) * defaultTab; position <= RtfLimit::kMaxIndentTwips;
             position += defaultTab)
            tabs.positions.append(LeftStop(TwipsToDocumentPixels(position - lineStart)));
    }
    for (int bar : para.bars)
        tabs.bars.append(TwipsToDocumentPixels(bar));
    return tabs;
}
