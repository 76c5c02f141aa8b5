#include "notes/rtf/document/tables/rtftableplacement.h"

#include "notes/rtf/document/rtfparagraphedges.h"

#include <QTextCursor>
#include <QTextTable>

namespace {

int TableLevel(const RtfParaFormat &para)
{
    return para.inTable ? qMax(1, para.nestLevel) : 0;
}

} // namespace

RtfTablePlacement::RtfTablePlacement(const RtfTables &tables)
    : m_table(tables)
{ }

// The table level content goes to. Between \trowd and \row it is the row's
// even without \intbl, as word processors read it; but once a row written
// with \intbl holds all its cells, content without it follows the table, as
// where the file left the \row out.
int RtfTablePlacement::LevelOf(const RtfParaFormat &para)
{
    const int level = TableLevel(para);
    if (level > 0 || !m_row.open || m_row.left)
        return level;
    m_row.left = m_row.inTable && m_table.RowComplete();
    return m_row.left ? 0 : 1;
}

void RtfTablePlacement::Enter(QTextCursor &cursor, bool paragraphEnded, qreal spaceAbove)
{
    m_spaceAboveTable = spaceAbove;
    // The table follows the paragraph just ended; it needs no block of its own.
    if (paragraphEnded || cursor.position() <= m_body.paragraphStart) {
        m_table.EnterLevel(1);
        return;
    }
    // The paragraph began before its \intbl: all of it goes into the cell.
    MoveIntoCell(cursor, m_body.paragraphStart, m_body.afterBreak, m_table);
    m_cellPositioned = true;
}

void RtfTablePlacement::MoveToCell(int level)
{
    m_table.EnterLevel(level);
    m_cellPositioned = true;
}

std::vector<QTextTable *> RtfTablePlacement::Leave(QTextCursor &cursor)
{
    // Frames cannot be looked up by position while the edit block is open.
    std::vector<QTextTable *> built = m_table.Build(cursor);
    m_lastTable = built.empty() ? nullptr : built.back();
    if (!built.empty() && m_spaceAboveTable > 0) {
        QTextTableFormat format = built.front()->format();
        format.setTopMargin(format.topMargin() + m_spaceAboveTable);
        built.front()->setFormat(format);
    }
    m_body = Body {cursor.position(), false, true};
    m_cellPositioned = false;
    return built;
}

void RtfTablePlacement::BodyBlockStarted(int position)
{
    m_body = Body {position, true, false};
}

void RtfTablePlacement::KeepSpaceBelowTable(qreal pixels)
{
    if (m_body.afterTable && !m_table.IsOpen())
        SpaceBelowTable(m_lastTable, pixels);
}

void RtfTablePlacement::DefineRow(int level, RtfTableWord word, int value, bool hasValue)
{
    m_table.Definition(level).Word(word, value, hasValue);
}

bool RtfTablePlacement::TakesCellMark(const RtfParaFormat &para)
{
    if (!para.inTable && !m_table.IsOpen() && !m_row.open)
        return false;
    m_row.inTable = m_row.inTable || para.inTable;
    return true;
}

void RtfTablePlacement::EndCell()
{
    m_table.EndCell();
    m_cellPositioned = false;
}

void RtfTablePlacement::EndRow(int level)
{
    m_table.EndRow(level);
    m_cellPositioned = false;
}
