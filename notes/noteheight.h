#pragma once

#include <QtGlobal>

#include <vector>

class QTextBlock;
class QTextDocument;
class QTextFrame;
class QTextTable;
struct NotesCharMeasure;

// How tall a document will be in the notes box, known before Qt lays it
// out: Qt stops responding on some heights, so a note that could reach them
// is not shown.

// Qt lays a paragraph out whole after every key typed in it, at some 30
// microseconds a line: a paragraph that could be taller than this (some
// 100,000 lines) would keep every key waiting, and is not shown.
inline constexpr qreal kTallestParagraphPixels = 2'000'000;

// Past the notes' one page Qt's coordinates overflow: a note whose estimated
// height (below) could reach it is not shown. The estimate is one and a
// third to two times the real height of prose, and not less than nine tenths
// of it for any text, so notes of up to some 18 million pixels (about 60 MB
// of formatted prose) show and none reaches the page's end.
inline constexpr qreal kTallestNotesPixels = 25'000'000;

// Upper estimates of the height, in pixels at 96 dpi, of the document's
// tallest paragraph and of the whole document in the notes box. A line is
// the box's width (or its table cell's) less its paragraph's margins and
// indents, and holds as many whole characters as fit: each Latin, Greek or
// Cyrillic character six tenths as wide as its font is high and any other
// as wide as high, widened by its letter and word spacing. A tab takes a
// line where its paragraph has stops of its own (one may lie past the
// line's end), else the distance between default stops; a line break ends
// a line; a picture takes a line of its own height. Each line is one and a
// half times its font's height or as its paragraph's line spacing says; a
// paragraph takes at least one, and its space before and after. A table
// row is as tall as its tallest cell, with the cell's padding (which holds
// the row's own height) and borders; a cell's content, nested tables
// included, counts as stacked.
// Beside it, the most the notes could take however their words wrap and
// whatever their fonts: a line per word and per line break, beside what the
// characters fill at 1.2 em each.
struct NotesHeight
{
    qreal tallestParagraph = 0;
    qreal total = 0;
    qreal most = 0;
};
NotesHeight EstimatedNotesHeight(const QTextDocument &document);

// The same estimate added up paragraph by paragraph, and table by table,
// while a document is built, so that a note too tall to show is refused as
// soon as it is known.
class NotesHeightTally
{
public:
    explicit NotesHeightTally(const QTextDocument &document);
    ~NotesHeightTally();
    Q_DISABLE_COPY_MOVE(NotesHeightTally)
    // A paragraph of the notes' own (outside tables), or an outermost table,
    // whole. False once what was added is too tall to show.
    bool Add(const QTextBlock &paragraph);
    bool Add(const QTextTable &table);
    bool Add(const QTextFrame &frame); // of another kind: its content
    // While a document is built, before its tables are added: the least a
    // table takes, kept apart, so that reading can stop once paragraphs and
    // tables together are too tall. False once they are.
    bool AddAtLeast(const QTextTable &table);
    const NotesHeight &Height() const { return m_height; }
    // The height with the least the tables take, where they are not added.
    NotesHeight HeightSoFar() const;

private:
    qreal m_defaultPoints;
    NotesHeight m_height;
    qreal m_tablesAtLeast = 0;
    // What each character format of the document gives, by its index.
    std::vector<NotesCharMeasure> m_measures;
};

// How many paragraphs the estimate has measured in this process, so that
// tests and benchmarks see a note measured once, not twice.
qint64 EstimatedParagraphs();

// Whether notes of this height can be shown.
bool FitsTheBox(const NotesHeight &height);
