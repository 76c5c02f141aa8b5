#pragma once

#include "notes/rtf/document/tables/rtfcollectedtable.h"
#include "notes/rtf/document/tables/rtfrowdefinition.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextImageFormat>

#include <memory>
#include <vector>

class QTextCursor;
class QTextTable;

// Collects the rows of a table, with tables nested in their cells, while the
// file is read, then lays the table out on the grid of all its rows' cell
// edges and builds it in the document in one go. Building costs time and
// memory in proportion to the table's cells: no row or column is inserted
// into a finished table.
class RtfTableLayout
{
public:
    explicit RtfTableLayout(const RtfTables &tables);
    ~RtfTableLayout();
    Q_DISABLE_COPY_MOVE(RtfTableLayout)

    // The definition the next row of nesting level `level` (1: outermost) gets.
    RtfRowDefinition &Definition(int level);

    bool IsOpen() const { return !m_levels.empty(); }
    // Content of nesting level `level` follows: opens the table and nested
    // tables as needed, closes deeper ones.
    void EnterLevel(int level);
    int Level() const { return int(m_levels.size()); }

    void AppendText(const QString &text, const QTextCharFormat &format);
    void AppendImage(const QTextImageFormat &format);
    void SetBlockFormat(const QTextBlockFormat &format);
    void NewBlock(const QTextBlockFormat &format);
    // \cell, \nestcell; \row, \nestrow at the current level.
    void EndCell();
    void EndRow(int level);
    // The outermost row being read has ended as many cells as its
    // definition gives (never, for a definition without cells).
    bool RowComplete() const;
    // Builds the outermost table at `cursor` and leaves the cursor in the
    // block after it: the tables built, one below another, for a long one.
    std::vector<QTextTable *> Build(QTextCursor &cursor);

private:
    // The deepest open table, with a cell open for content.
    RtfCollectedTable &CurrentCell();
    void CloseDeeperThan(int level);
    void FinishRow(RtfCollectedTable &table, int level);

    const RtfTables &m_tables;
    std::vector<RtfRowDefinition> m_definitions; // by level, from 1
    std::vector<std::shared_ptr<RtfCollectedTable>> m_levels; // open tables, outermost first
};
