#pragma once

#include "notes/rtf/document/rtfformat.h"

#include <QList>
#include <QTextOption>

// A paragraph's tab stops as Qt lays them out, and their leaders. The file
// measures stops from the paragraph's left edge; Qt from the start of each
// line, so they are placed for the first line, where tabs stand in nearly
// every paragraph (a wrapped line's tabs land off by the first line's
// indent). A hanging first line (a list label) also stops at the indent.
struct RtfQtTabs
{
    QList<QTextOption::Tab> positions;
    QList<TabLeaderStop> leaders;
    QList<qreal> bars; // pixels from the paragraph's edge
};
// Default stops stand every `defaultTab` twips from the paragraph's edge,
// past its last own stop; Qt's would stand that far apart from the start of
// each line, so where the first line starts off that grid they are given.
RtfQtTabs QtTabsFor(const RtfParaFormat &para, int defaultTab);
