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

// --- a table cell whose text is turned (turnedtext.h): Qt sets a cell's
// text across only, so the text is laid out hidden and the box draws it
// turned. Several kinds are added side by side, hence a group of their own.

// How a cell's text turns (TextTurn), on the cell's format.
inline constexpr int kTurn = QTextFormat::UserProperty + 0x4E0;
// Where its turned lines break, in pixels.
inline constexpr int kTurnLineLength = QTextFormat::UserProperty + 0x4E1;
// The file's bottom padding of the cell: its own holds the turned text's room.
inline constexpr int kTurnBottomPadding = QTextFormat::UserProperty + 0x4E2;
// Where the turned lines stand across the cell (\clvertal*).
inline constexpr int kTurnAcross = QTextFormat::UserProperty + 0x4E3;
// Text, and a paragraph, laid out hidden in a turned cell.
inline constexpr int kTurnedText = QTextFormat::UserProperty + 0x4E4;
inline constexpr int kTurnedParagraph = QTextFormat::UserProperty + 0x4E6;
// What hidden text and paragraphs had, kept while they are hidden.
inline constexpr int kTurnedForeground = QTextFormat::UserProperty + 0x4E5;
inline constexpr int kTurnedBackground = QTextFormat::UserProperty + 0x4EE;
inline constexpr int kTurnedUnderlineColour = QTextFormat::UserProperty + 0x4EF;
inline constexpr int kTurnedLineHeight = QTextFormat::UserProperty + 0x4E7;
inline constexpr int kTurnedLineHeightType = QTextFormat::UserProperty + 0x4E8;
inline constexpr int kTurnedTopMargin = QTextFormat::UserProperty + 0x4E9;
inline constexpr int kTurnedBottomMargin = QTextFormat::UserProperty + 0x4EA;
inline constexpr int kTurnedLeftMargin = QTextFormat::UserProperty + 0x4EB;
inline constexpr int kTurnedRightMargin = QTextFormat::UserProperty + 0x4EC;
inline constexpr int kTurnedTextIndent = QTextFormat::UserProperty + 0x4ED;

// --- shapes the text wraps round (rtffloat.h): Qt floats frames but keeps
// no note of what a frame holds

// What a float's frame holds (a picture or a text box), on its format.
inline constexpr int kFloat = QTextFormat::UserProperty + 0x4D1;
// The line of no height a float stands below: no line of the note's text.
inline constexpr int kFloatHolder = QTextFormat::UserProperty + 0x4D2;
// A float's width as the file gave it, for fitting it to the box.
inline constexpr int kFloatWidth = QTextFormat::UserProperty + 0x4D3;

// --- keys that set formats apart in Qt's table of a document's formats;
// they show nothing (see rtfcharformats.cpp, rtfblockformats.cpp)

// A character format's font families as one string: Qt hashes the list by
// its length alone.
inline constexpr int kFamiliesKey = QTextFormat::UserProperty + 0x4C1;
// A hash of a paragraph's tab stops, leaders and bars: Qt hashes their
// lists by their length alone.
inline constexpr int kTabsKey = QTextFormat::UserProperty + 0x4C2;

inline constexpr std::array kAll = {kTabLeaders,
                                    kTabBars,
                                    kDoubleUnderline,
                                    kParagraphBorders,
                                    kNoteRule,
                                    kTextShadow,
                                    kTurn,
                                    kTurnLineLength,
                                    kTurnBottomPadding,
                                    kTurnAcross,
                                    kTurnedText,
                                    kTurnedParagraph,
                                    kTurnedForeground,
                                    kTurnedBackground,
                                    kTurnedUnderlineColour,
                                    kTurnedLineHeight,
                                    kTurnedLineHeightType,
                                    kTurnedTopMargin,
                                    kTurnedBottomMargin,
                                    kTurnedLeftMargin,
                                    kTurnedRightMargin,
                                    kTurnedTextIndent,
                                    kFloat,
                                    kFloatHolder,
                                    kFloatWidth,
                                    kFamiliesKey,
                                    kTabsKey};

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
