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
// Qt measures the text from a tab to its paragraph's end when the stop it
// goes to is a left stop, and then ignores the measure
// (QTextEngine::calculateTabWidth): a paragraph's tabs cost the square of
// their number. A delimiter stop whose delimiter the text never holds lands
// where a left stop does, unmeasured, so the left stops Qt is given are
// such stops; the sink keeps their delimiter, a noncharacter, out of the
// text.
inline constexpr char16_t kLeftStopDelimiter = 0xFFFF;
QTextOption::Tab LeftStop(qreal position);
bool IsLeftStop(const QTextOption::Tab &tab);

// Default stops stand every `defaultTab` twips from the paragraph's edge,
// past its last own stop; Qt's would stand that far apart from the start of
// each line, so where the first line starts off that grid they are given.
// Text with no decimal point ends at a decimal stop, as at a right stop; Qt
// would set it as at a left one, so a paragraph whose tabs are followed by
// no point (`decimalPoints` false) is given its decimal stops as right stops.
RtfQtTabs QtTabsFor(const RtfParaFormat &para, int defaultTab, bool decimalPoints = true);
