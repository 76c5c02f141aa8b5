#pragma once

#include "notes/noteheight.h"
#include "notes/notesbox.h"

#include <QStringView>
#include <QTextOption>

class QTextDocument;

// How the notes box lays its text out, shared by the box and by the tools
// that measure what a user waits for.

// Qt wraps at word boundaries in time that grows with the square of a run
// without a break opportunity, so notes holding a run longer than this wrap
// anywhere instead. No word is this long; a pasted blob or a hostile file is.
inline constexpr qsizetype kLongestWrappedRun = 4096;

// True when `text` has a stretch longer than kLongestWrappedRun with no
// opportunity to break a line.
bool HasUnbreakableRun(QStringView text);

// Word wrapping, unless some paragraph of `document` has an unbreakable run.
QTextOption::WrapMode NotesWrapMode(const QTextDocument &document);

void SetWrapMode(QTextDocument *document, QTextOption::WrapMode mode);

// The box is narrower than the page a file's tab stops were set on: a right,
// centre or decimal stop past the end of a paragraph's first line, with its
// leader, moves to that end (a table of contents keeps its page numbers at
// the right), where `width` is the document's text width. Left stops stay.
// An edit like any other: undo is the caller's to turn off.
void FitTabStops(QTextDocument *document, qreal width);

// Qt 6.4 lays a document without a page height out as pages of 2^23 pixels
// (QFIXED_MAX) and, at the first line past the first page, loops for ever:
// a note more than about 8.4 million pixels tall hangs the program. Notes
// that could grow that tall are given one page instead, as tall as Qt's
// coordinates reach; the box sets it again whenever Qt resets it (a new
// document, a new width).
inline constexpr qreal kNotesPageHeight = 30'000'000;
void SetNotesPage(QTextDocument *document);

// A page costs: Qt lays a table under a page out again, whole, whenever
// anything above it changes (a key above a table of 10,000 rows took 0.4 s
// instead of nothing), and twice on opening. Notes go without it while they
// stay under this height, which leaves more room below Qt's first page than
// any line adds; what a paste or a drop adds is measured before it comes in.
inline constexpr qreal kTallestPagelessPixels = 7'000'000;

// What the notes' tables may cost together (see TablesCost) for the page to
// cost them nothing a player notices: some 200 plain cells, laid out again
// in about ten milliseconds.
inline constexpr qint64 kTablesCheapUnderAPage = 20'000;

// Whether opened notes of this estimated height need the page: their
// likely height passes the page-less height, or the most they could take
// does and the page is cheap for them (their tables, weighed only then).
// The estimate is meant to be never less than nine tenths of the real
// height (see kTallestNotesPixels), so the likely height is the estimate
// divided by that; but letters wider or lines taller than it
// reckons have made notes a third taller than that, and Qt passing its
// first page does not stop: where the page costs little, the most counts.
// Notes that turn out taller get the page as Qt lays them out and they
// grow, as typed notes do, between Qt's steps.
bool NeedsNotesPage(const NotesHeight &estimated, const QTextDocument &notes);

// Whether notes `laidOut` pixels tall need the page before a paste of this
// estimated height comes in: Qt lays a paste out at once, so the most it
// could take counts.
bool PasteNeedsNotesPage(const NotesHeight &pasted, qreal laidOut);
