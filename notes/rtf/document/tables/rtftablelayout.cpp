#include "notes/rtf/document/tables/rtftablelayout.h"

#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/document/tables/rtftablegrid.h"

#include <QTextCursor>

#include <algorithm>

RtfTableLayout::RtfTableLayout(const RtfTables &tables)
    : m_tables(tables)
{ }

RtfTableLayout::~RtfTableLayout() = default;

RtfRowDefinition &RtfTableLayout::Definition(int level)
{
    const size_t index = size_t(std::clamp(level, 1, RtfLimit::kMaxTableNesting) - 1);
    if (m_definitions.size() <= index)
        m_definitions.resize(index + 1);
    return m_definitions[index];
}

void RtfTableLayout::EnterLevel(int level)
{
    level = std::clamp(level, 1, RtfLimit::kMaxTableNesting);
    CloseDeeperThan(level);
    while (Level() < level) {
        auto table = std::make_shared<RtfCollectedTable>();
        if (!m_levels.empty()) {
            RtfCollectedTable &parent = CurrentCell();
            parent.Append({RtfCellOp::Kind::Table, int(parent.nested.size())});
            parent.nested.push_back(table);
        }
        m_levels.push_back(std::move(table));
    }
}

void RtfTableLayout::CloseDeeperThan(int level)
{
    while (Level() > level) {
        RtfCollectedTable &table = *m_levels.back();
        FinishRow(table, Level());
        m_levels.pop_back();
    }
}

RtfCollectedTable &RtfTableLayout::CurrentCell()
{
    RtfCollectedTable &table = *m_levels.back();
    if (!table.cellOpen) {
        if (qsizetype(table.cells.size()) - table.rowStart >= RtfLimit::kMaxRowCells) {
            // Cells past the widest row a word processor makes share the last one.
            const qsizetype start = table.text.size();
            table.text += u'\t';
            table.Append({RtfCellOp::Kind::Text, table.FormatIndex(QTextCharFormat()), start, 1});
        } else {
            const auto first = qsizetype(table.ops.size());
            table.cells.push_back({first, first});
            table.blockFormatted = false;
        }
        table.cellOpen = true;
    }
    return table;
}

void RtfTableLayout::AppendText(const QString &text, const QTextCharFormat &format)
{
    RtfCollectedTable &table = CurrentCell();
    const int index = table.FormatIndex(format);
    const qsizetype start = table.text.size();
    table.text += text;
    RtfCellContent &cell = table.cells.back();
    if (cell.end > cell.first) {
        RtfCellOp &last = table.ops.back();
        if (last.kind == RtfCellOp::Kind::Text && last.index == index && last.start + last.length == start) {
            last.length += text.size();
            return;
        }
    }
    table.Append({RtfCellOp::Kind::Text, index, start, text.size()});
}

void RtfTableLayout::AppendImage(const QTextImageFormat &format)
{
    RtfCollectedTable &table = CurrentCell();
    table.Append({RtfCellOp::Kind::Image, table.FormatIndex(format)});
}

void RtfTableLayout::SetBlockFormat(const QTextBlockFormat &format)
{
    RtfCollectedTable &table = CurrentCell();
    // A cell's first paragraph already has the plain format.
    if (!table.blockFormatted && format == QTextBlockFormat())
        return;
    table.Append({RtfCellOp::Kind::BlockFormat, table.FormatIndex(format)});
    table.blockFormatted = true;
}

void RtfTableLayout::NewBlock(const QTextBlockFormat &format)
{
    RtfCollectedTable &table = CurrentCell();
    table.Append({RtfCellOp::Kind::NewBlock, table.FormatIndex(format)});
    table.blockFormatted = true;
}

void RtfTableLayout::EndCell()
{
    if (m_levels.empty())
        return;
    CurrentCell().cellOpen = false;
}

void RtfTableLayout::EndRow(int level)
{
    level = std::clamp(level, 1, RtfLimit::kMaxTableNesting);
    if (Level() < level)
        return;
    CloseDeeperThan(level);
    FinishRow(*m_levels.back(), level);
}

bool RtfTableLayout::RowComplete() const
{
    if (m_levels.empty() || m_definitions.empty() || m_definitions.front().cells.empty())
        return false;
    const RtfCollectedTable &table = *m_levels.front();
    const qsizetype ended = qsizetype(table.cells.size()) - table.rowStart - (table.cellOpen ? 1 : 0);
    return ended >= qsizetype(m_definitions.front().cells.size());
}

void RtfTableLayout::FinishRow(RtfCollectedTable &table, int level)
{
    table.cellOpen = false;
    const qsizetype cells = qsizetype(table.cells.size()) - table.rowStart;
    if (cells == 0)
        return;
    const RtfRowDefinition &definition = Definition(level);
    RtfCollectedRow row;
    if (!table.rows.empty() && table.rows.back().definition->SameLayout(definition))
        row.definition = table.rows.back().definition;
    else
        row.definition = std::make_shared<const RtfRowDefinition>(definition);
    row.firstCell = table.rowStart;
    row.cells = int(cells);
    table.rows.push_back(std::move(row));
    table.rowStart = qsizetype(table.cells.size());
}

std::vector<QTextTable *> RtfTableLayout::Build(QTextCursor &cursor)
{
    std::vector<QTextTable *> built;
    if (m_levels.empty())
        return built;
    CloseDeeperThan(1);
    std::shared_ptr<RtfCollectedTable> table = m_levels.front();
    FinishRow(*table, 1);
    m_levels.clear();
    if (!table->rows.empty())
        BuildTableGrid(m_tables, cursor, *table, &built);
    return built;
}
