#pragma once

#include <QString>
#include <QtGlobal>

class QTextDocument;

// Qt lays a document out a piece at a time, between which the window goes
// on, but some pieces only whole: a paragraph of the notes' own, and a
// table of theirs with everything in it (nested tables and all). Laying
// out one such piece holds the window, and so does every key typed in it,
// for as long as the piece takes; a piece costs in proportion to what is
// in it, not to its size in the file. What the costliest piece of a
// document holds, and its cost in units of a plain character of prose
// (about half a microsecond to lay out); a paragraph too short to pass
// kMostPieceCost is weighed by its characters alone.
struct NotesLayoutPiece
{
    bool table = false;
    qint64 characters = 0;
    qint64 runs = 0; // changes of formatting within its paragraphs
    qint64 cells = 0;
    qint64 cost = 0;
};
NotesLayoutPiece CostliestLayoutPiece(const QTextDocument &document);

// What the notes' own tables cost together, in the same units.
qint64 TablesCost(const QTextDocument &document);

// What each part of a piece costs, in plain characters: a change of
// formatting within a paragraph costs a run of its own to shape, a table
// cell its own pass over the table's grid (twice with borders), and a
// table nested n deep is laid out 2^(n-1) times, once for each pass of the
// tables around it.
inline constexpr qint64 kRunCost = 6;
inline constexpr qint64 kCellCost = 100;

// The costliest piece the notes box lays out: as much as 25,000 plain
// table cells, which hold the window for about a second.
inline constexpr qint64 kMostPieceCost = 2'500'000;

// Why the notes box will not lay out a document whose costliest piece is
// this, in a file of `fileBytes`; an empty text when it will.
QString WhyTooSlowToLayOut(const NotesLayoutPiece &piece, qint64 fileBytes);
