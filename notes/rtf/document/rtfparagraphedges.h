#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/document/tables/rtftablelayout.h"

#include <QTextCharFormat>

#include <optional>

class QTextCursor;
class QTextDocument;
class QTextTable;

// What ending a paragraph changes in its block and the blocks beside it,
// some of it known only once what follows the paragraph is.

// An empty paragraph is a line of its mark's font, as word processors show
// it. Qt lays an empty block right after a table out in no height of its
// own, beside the table's last line, where only the space after it counts;
// and an empty block right before a table, where only the space before it
// counts. Its line becomes that space once what follows is known (Place).
class RtfEmptyLine
{
public:
    // The cursor is in the empty block; `mark`: its paragraph mark's format.
    void Shape(QTextCursor &cursor, const QTextCharFormat &mark, bool afterTable);
    // What follows the empty line is known: a table or not.
    void Place(QTextDocument *document, bool beforeTable);
    bool Pending() const { return m_line.has_value(); }

private:
    struct Line
    {
        int position;
        qreal pixels;
        bool afterTable;
    };
    std::optional<Line> m_line;
};

// See RtfLimit::kMostTabsWithStops: whether the cursor's block lost its stops.
bool DropStopsOfManyTabs(QTextCursor &cursor);
// The cursor's block keeps no space after before one of its own style,
// where it has contextual spacing.
void DropSpaceAfter(QTextCursor &cursor);
// The cursor's block shares one frame with `next`, its paragraph's borders
// and indents: it leaves its bottom border to `next`.
void LeaveBottomBorder(QTextCursor &cursor, const RtfParaFormat &next);
// Qt keeps no space before the paragraph after a table: the table's own
// margin holds it. None where there is no table.
void SpaceBelowTable(QTextTable *table, qreal pixels);
// A paragraph that began at `start`, before its \intbl, moves into the
// table's first cell, and the block made for it goes away; `afterBreak`:
// a paragraph mark of its own comes before it.
void MoveIntoCell(QTextCursor &cursor, int start, bool afterBreak, RtfTableLayout &table);
