#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/document/tables/rtftablelayout.h"

#include <QPointer>

#include <vector>

class QTextCursor;
class QTextTable;

// Where the document sink's content goes: the body, or a cell of the table
// being collected at the level its paragraph asks for; and what entering and
// leaving the table changes in the body beside it. The table is built in the
// document when content leaves it.
class RtfTablePlacement
{
public:
    explicit RtfTablePlacement(const RtfTables &tables);

    // The table being collected, for content while it is open.
    RtfTableLayout &Table() { return m_table; }
    bool IsOpen() const { return m_table.IsOpen(); }

    // The table level content of `para` goes to, 0 for the body (see the
    // function's comment).
    int LevelOf(const RtfParaFormat &para);
    // Content of `level` goes on in the cell it went to last.
    bool InCell(int level) const { return m_cellPositioned && m_table.Level() == level; }
    // The table opens at the cursor; `paragraphEnded`: the paragraph before
    // it is over, or else its text moves into the first cell; `spaceAbove`:
    // the space after that paragraph, which the table keeps above it.
    void Enter(QTextCursor &cursor, bool paragraphEnded, qreal spaceAbove);
    void MoveToCell(int level);
    // Builds the table at the cursor and leaves the cursor in the block
    // after it: the tables built, one below another, for a long one.
    std::vector<QTextTable *> Leave(QTextCursor &cursor);

    // A block of the body starts at `position`, after a paragraph mark.
    void BodyBlockStarted(int position);
    // Where the current paragraph of the body starts, and whether a
    // paragraph mark of its own comes before it: text of a paragraph whose
    // \intbl comes late moves into the cell.
    struct Body
    {
        int paragraphStart = 0;
        bool afterBreak = false;
        bool afterTable = false; // the paragraph is the first after a table
    };
    // What a float's paragraphs set aside, and the paragraph after it takes
    // on with (RtfFloatPlacement).
    const Body &BodyParagraph() const { return m_body; }
    void SetBodyParagraph(const Body &body) { m_body = body; }
    // The paragraph being built is the first after a table.
    bool AfterTable() const { return m_body.afterTable; }
    // The first paragraph after a table asks for `pixels` above it: Qt keeps
    // no space before it, so the table's own margin holds it.
    void KeepSpaceBelowTable(qreal pixels);

    // A word of the row definition for tables of nesting level `level`.
    void DefineRow(int level, RtfTableWord word, int value, bool hasValue);
    // A cell mark in `para`; false where no table is around it.
    bool TakesCellMark(const RtfParaFormat &para);
    void EndCell();
    void EndRow(int level);
    // Between a row's \trowd and its \row (see LevelOf).
    void SetRowOpen(bool open) { m_row = Row {open}; }

private:
    RtfTableLayout m_table;
    // Content went to the current cell of the table's current level since
    // the last cell or row mark.
    bool m_cellPositioned = false;
    // The row between its \trowd and its \row (see LevelOf).
    struct Row
    {
        bool open = false;
        bool inTable = false; // a cell of it ended marked \intbl
        bool left = false; // content has left it
    };
    Row m_row;
    Body m_body;
    // The table built last, for the space the paragraph after it asks for;
    // the space after the paragraph before the table being collected.
    QPointer<QTextTable> m_lastTable;
    qreal m_spaceAboveTable = 0;
};
