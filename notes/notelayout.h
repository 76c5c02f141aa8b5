#pragma once

#include <QStringView>
#include <QTextOption>

class QFont;
class QTextDocument;

// How the notes box lays its text out, shared by the box and by the tools
// that measure what a user waits for.

// The box's size in the main window, in twips.
inline constexpr int kNotesBoxWidthTwips = 4215;
inline constexpr int kNotesBoxHeightTwips = 4095;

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

// The box's frame and vertical scroll bar, in pixels: the text is this much
// narrower than the box.
inline constexpr int kNotesBoxChromePixels = 19;

// Lays `document` out to its end as the notes box at `dpi` shows it.
void LayOutAsNotesBox(QTextDocument *document, qreal dpi);

// Readies a document to be shown in the notes box: its font and wrap mode.
void PrepareForNotesBox(QTextDocument *document, const QFont &font);
