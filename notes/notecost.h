#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// What a note file will take as a document in the notes box, read from its
// bytes before anything is built, so that a file the program cannot hold is
// refused while nothing has been spent on it.
struct NoteShape
{
    qint64 bytes = 0;
    qint64 characters = 0; // at most; a word or an escape gives fewer
    qint64 paragraphs = 0; // blocks of text, table cells included
    qint64 cells = 0; // table cells
    qint64 cellLayouts = 0; // table cells as Qt's layout costs them: one nested n deep as 2^(n-1)
    qint64 formatChanges = 0; // control words, each of which may start a run
    qint64 longestParagraph = 0; // in characters, at most
    qint64 pictureBytes = 0; // of the pictures' data, decoded from hex
};

NoteShape ShapeOfRtf(QByteArrayView bytes);
NoteShape ShapeOfPlainText(QByteArrayView bytes);

// Bytes of memory the document will take, laid out, with some room to spare.
qint64 EstimatedMemory(const NoteShape &shape);

// Memory a note may take: half of what the machine has available, and no
// more than kMemoryCap.
inline constexpr qint64 kMemoryCap = qint64(4) << 30;
qint64 MemoryBudget();

// Qt builds and lays out paragraphs one at a time at a cost of its own: a
// note of more than this many would keep the user waiting for many seconds.
inline constexpr qint64 kMostParagraphs = 500'000;
// Qt lays a table out as a whole, at about 50 microseconds a cell, twice
// that with borders, and a nested table again for each pass over the table
// around it (a cell two deep took 90, four deep 330 microseconds): a note
// with more cells than this, nested ones counted so, would keep the user
// waiting for seconds.
inline constexpr qint64 kMostTableCells = 25'000;
// A paragraph is laid out as a whole, after every keystroke in it.
inline constexpr qint64 kLongestParagraph = qint64(1) << 20;

// A file's size for a message: "6 KB", "3.8 MB", "120 MB".
QString FileSizeText(qint64 bytes);

// Why the notes box cannot take a note of this shape, or an empty text when
// it can.
QString WhyTooLarge(const NoteShape &shape, qint64 budget);
