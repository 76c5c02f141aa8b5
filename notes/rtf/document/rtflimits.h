#pragma once

#include <QtGlobal>

// What the reader takes from a file, at most. Every one keeps a hostile or
// broken file from costing more than its size (memory and time grow with the
// file, never faster) or from reaching Qt with a value it cannot lay out,
// while staying above anything a word processor writes. Past a limit the
// reader goes on with the limit's value, or leaves the rest out, and says
// nothing: what it can show, it shows. The picture decoder's own limits are
// in notes/pictures/picturelimits.h.
namespace RtfLimit {

// --- words and tables

// Longest control word name taken as such; longer ones match no real word.
inline constexpr int kMaxWordLength = 32;
// Font and colour table entries: a file could number them up to 2^31.
inline constexpr int kMaxFonts = 16384;
inline constexpr int kMaxColours = 16384;
// Distinct font families: Qt keeps a font engine for each and walks them all
// as its cache grows, so 16,384 families used once took ten seconds. Fonts
// past these show in the document's font; word processors' tables hold a
// few dozen families.
inline constexpr qsizetype kMaxFontFamilies = 256;
// Distinct fonts (family, style and size) a document shows: Qt makes an
// engine for each and walks them all on every new one, and each costs a
// fontconfig match, so 8,000 took 13 s. Past this a font shows as the
// nearest one in use (RtfFontBudget); a long word-processor document uses
// a few dozen.
inline constexpr qsizetype kMaxFontFaces = 1024;
// A font name longer than this is cut; the longest real ones are under 64.
inline constexpr int kMaxFontNameBytes = 256;
// Fonts asked about fontconfig substitutes (a millisecond each); word
// processors' font tables hold a few dozen.
inline constexpr qsizetype kMaxFontsAsked = 128;
// Styles, and their formatting words of all styles together: styles are
// copied onto every paragraph that names one.
inline constexpr int kMaxStyles = 4096;
inline constexpr qsizetype kMaxStyleWords = 1 << 18;
// A field instruction is read up to here: SYMBOL's is a few words.
inline constexpr qsizetype kMaxInstructionBytes = 1024;

// --- formats

// 22 inches: the widest page word processors allow.
inline constexpr int kMaxIndentTwips = 31680;
// Font size: 1638 pt, the largest word processors offer.
inline constexpr int kMaxHalfPoints = 3276;
// An inch between characters.
inline constexpr int kMaxSpacingTwips = 1440;
// Tab stops of a paragraph: word processors allow 64. The distance between
// default stops: from a point to the widest page.
inline constexpr int kMaxTabStops = 64;
// Qt lays out each tab of a paragraph that has a list of stops by measuring
// the text from the tab to the paragraph's end (QTextEngine::
// calculateTabWidth), in time that grows with the square of the paragraph's
// tabs: 20,000 of them took half a minute. A paragraph of more tabs than
// this goes by the default stops, which Qt places without measuring.
inline constexpr qsizetype kMostTabsWithStops = 2000;
inline constexpr int kMinDefaultTabTwips = 20;

// --- lists and notes

inline constexpr int kMaxLists = 4096;
inline constexpr int kMaxListNumber = 1000000000;
inline constexpr int kMaxListStart = 1000000;
// Past these, numbers are written in digits, where word processors stop
// too: ZZZ...Z (thirty letters) and MMMCMXCIX.
inline constexpr int kMaxLetterNumber = 780;
inline constexpr int kMaxRomanNumber = 3999;
// A level's text and an old-style numbering's text before and after.
inline constexpr qsizetype kMaxLevelText = 256;
inline constexpr qsizetype kMaxNumberingText = 64;
// A label is cut here: its level text may repeat a long number up to 256
// times, and labels must not grow faster than the file. Real labels
// ("Article 12.3.4.5.6.7.8.9.10") stay well inside; 50,000 items with cut
// labels open in a second.
inline constexpr qsizetype kMaxLabelLength = 64;
// The list tables' parts nest four deep; a file nesting them deeper than
// this gets no more.
inline constexpr size_t kMaxListTableDepth = 8;
// Footnote numbering: where it may start, and how far it counts before
// notes share the last number.
inline constexpr int kMaxNoteStart = 32767;
inline constexpr int kMaxNoteCount = 1 << 24;

// --- tables

// Tables nested deeper than this go on at this level. Qt lays a nested
// table out several times over to fit its cell, at every level: each level
// more multiplies the work, so three levels inside the outer table (as
// deep as word processors' own files go) is where it stops.
inline constexpr int kMaxTableNesting = 4;
// The widest row word processors make; 44 inches, twice the widest page;
// a border's width (75 pt, four times the widest word processors draw).
inline constexpr int kMaxRowCells = 64;
inline constexpr int kMaxRowTwips = 63360;
inline constexpr int kMaxBorderTwips = 75 * 4;
// A turned cell's line (\cltxbtlr) is as long as its paragraph, up to a
// page's length (11 inches), where word processors break it: the row grows
// with it, and a long paragraph would make it thousands of pixels tall.
inline constexpr int kMaxTurnedLineTwips = 15840;
// Cells of a table's grid per cell of the file, at most (with an allowance
// for small tables): rows whose edges all differ would otherwise make a grid
// of the square of their size. Past it the rows go on in a table of their
// own, just below.
inline constexpr qsizetype kMaxGridPerCell = 4;
inline constexpr qsizetype kGridAllowance = 256;
// Rows whose cells may span, in one table at most; past it the rows go on in
// a table of their own.
inline constexpr int kMaxSpanningRows = 2048;
// Qt lays a cell that spans rows out again, whole, for each row it spans:
// a merge down goes on while the cell's rows times its paragraphs stay
// within this many per row and paragraph, beyond the allowance (a cell of
// one paragraph spans any number of rows, one of ten some fifty); past it
// the merge goes on in a cell of its own, just below. 12,001 rows each
// merging a paragraph into one cell took over ten seconds to lay out.
inline constexpr qint64 kMergedCellWorkPerPart = 4;
inline constexpr qint64 kMergedCellWorkAllowance = 256;

// --- text

// Qt lays a whole paragraph out again on every keystroke in it: after this
// many line breaks (\line), a line break opens a new
// paragraph. The notes' text is the same either way, a line break between
// lines. Pasting into the notes box keeps to it too.
inline constexpr int kMaxLineBreaksPerParagraph = 1000;

// --- pictures

// Decoded images of a document together: past half of it metafiles are
// drawn at their shown size only, past all of it pictures show as frames.
// The memory estimate made before opening counts it.
inline constexpr qint64 kMaxPictureBytes = qint64(256) * 1024 * 1024;
// A picture is shown at most this many document pixels on a side.
inline constexpr int kMaxPictureSide = 20000;
// The drawing all of a document's metafiles may do together, in pixels
// covered, and the time their decoding may take: past either, pictures show
// as frames. A picture alone draws a tenth of it at most, so it takes
// hundreds of costly charts to reach.
inline constexpr qint64 kMaxDocumentDrawnPixels = qint64(4) * 1000 * 1000 * 1000;
inline constexpr qint64 kMaxPictureDecodeNanoseconds = qint64(2) * 1000 * 1000 * 1000;
// Floats (shapes and frames the text wraps round): Qt looks at every float
// of the document for each line it lays out, so 8,000 floats, a line each,
// took 4 s to open and 2.4 s a key. Past this they stand in the text's
// line, as shapes the text does not wrap round; a handout floats a few
// pictures.
inline constexpr int kMaxFloats = 50;

} // namespace RtfLimit
