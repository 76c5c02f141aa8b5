#pragma once

#include <QTextFormat>

#include <array>

// The properties the program keeps in Qt's text formats beside Qt's own,
// each with why. They live only as long as their document (nothing writes
// them to a file), and each id is used once. A new one takes the next free
// id of its group and a place in kAll.
namespace FormatProperty {

// --- marks the notes box draws itself (app/notemarks.h): Qt does not

// A paragraph's stops that have leaders, as points (position, TabLeader):
// Qt leaves a tab's space empty (rtf/document/tabmarks.h).
inline constexpr int kTabLeaders = QTextFormat::UserProperty + 0x4B1;
// A paragraph's bar tabs, as positions: Qt knows no bar tabs.
inline constexpr int kTabBars = QTextFormat::UserProperty + 0x4B2;
// Text underlined twice (\uldb): Qt draws one line, the box the second.
inline constexpr int kDoubleUnderline = QTextFormat::UserProperty + 0x4B3;
// A paragraph's borders, side by side (paragraphborders.h): Qt draws
// borders round frames and cells, not round paragraphs.
inline constexpr int kParagraphBorders = QTextFormat::UserProperty + 0x4B4;
// The short rule above the first of the notes after the body.
inline constexpr int kNoteRule = QTextFormat::UserProperty + 0x4B5;
// Shadowed text (\shad): Qt draws no shadow.
inline constexpr int kTextShadow = QTextFormat::UserProperty + 0x4B6;

// --- keys that set formats apart in Qt's table of a document's formats;
// they show nothing (see rtfcharformats.cpp, rtfblockformats.cpp)

// A character format's font families as one string: Qt hashes the list by
// its length alone.
inline constexpr int kFamiliesKey = QTextFormat::UserProperty + 0x4C1;
// A hash of a paragraph's tab stops, leaders and bars: Qt hashes their
// lists by their length alone.
inline constexpr int kTabsKey = QTextFormat::UserProperty + 0x4C2;

inline constexpr std::array kAll
    = {kTabLeaders, kTabBars, kDoubleUnderline, kParagraphBorders, kNoteRule, kTextShadow, kFamiliesKey, kTabsKey};

constexpr bool EachUsedOnce()
{
    for (size_t i = 0; i < kAll.size(); ++i) {
        for (size_t j = i + 1; j < kAll.size(); ++j) {
            if (kAll[i] == kAll[j])
                return false;
        }
    }
    return true;
}
static_assert(EachUsedOnce(), "two format properties share an id");

} // namespace FormatProperty
