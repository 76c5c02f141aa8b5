#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/document/tables/rtftablewords.h"

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextImageFormat>

#include <array>
#include <deque>
#include <memory>
#include <vector>

class QTextCursor;
class QTextTable;

// One side of a cell's frame as the file draws it; widths in twips.
struct RtfBorder
{
    enum class Style : quint8 { None, Single, Thick, Double, Dotted, Dashed };
    Style style = Style::None;
    int width = 0; // 0: the thinnest line a writer draws
    int colour = -1; // colour table index; -1 is the automatic colour
    bool given = false; // the file names this border, if only to say it has none

    bool operator==(const RtfBorder &other) const
    {
        return style == other.style && width == other.width && colour == other.colour && given == other.given;
    }
};

enum class RtfSide : quint8 { Top, Left, Bottom, Right };

struct RtfCellDefinition
{
    enum class Merge : quint8 { None, First, Next };

    int right = 0; // \cellx: the cell's right edge, in twips from the row's origin
    std::array<RtfBorder, 4> borders {}; // by RtfSide
    RtfShading shading;
    Merge horizontal = Merge::None; // \clmgf, \clmrg
    Merge vertical = Merge::None; // \clvmgf, \clvmrg
    Qt::Alignment verticalAlign = Qt::AlignTop;
    std::array<int, 4> padding {-1, -1, -1, -1}; // by RtfSide, twips; -1: the row's

    bool operator==(const RtfCellDefinition &other) const
    {
        return right == other.right && borders == other.borders && shading == other.shading
            && horizontal == other.horizontal && vertical == other.vertical
            && verticalAlign == other.verticalAlign && padding == other.padding;
    }
};

// The definition of a table row, from \trowd to the cells' \cellx words.
// Words arrive in the file's order: a cell's properties come before its
// \cellx, and a border's style, width and colour follow the word that picks
// the border.
class RtfRowDefinition
{
public:
    enum class RowBorder : quint8 { Top, Left, Bottom, Right, Horizontal, Vertical, Count };

    // Handles a table-definition word; returns false for other words.
    bool Word(RtfTableWord word, int value, bool hasValue);
    // Same row layout, whatever words made it.
    bool SameLayout(const RtfRowDefinition &other) const
    {
        return left == other.left && gap == other.gap && height == other.height && align == other.align
            && rowBorders == other.rowBorders && padding == other.padding && cells == other.cells;
    }

    int left = 0; // \trleft
    int gap = 0; // \trgaph: half the space between cells' text
    int height = 0; // \trrh: at least this, or exactly minus this, in twips; 0: the content's
    Qt::Alignment align = Qt::AlignLeft; // \trql, \trqc, \trqr
    std::array<RtfBorder, size_t(RowBorder::Count)> rowBorders {};
    std::array<int, 4> padding {-1, -1, -1, -1}; // by RtfSide, twips; -1: \trgaph's
    std::vector<RtfCellDefinition> cells;

private:
    RtfBorder *Border();

    // The border that border words change: a row border, a side of the
    // pending cell (by RtfSide, after the row's), or none.
    int m_border = -1;
    RtfCellDefinition m_pending; // the cell whose \cellx has not come yet
};

// What a table's cells hold, replayed into them once the table is built:
// text, a picture, a paragraph's format or a new paragraph, a nested table.
// The text of all cells is one string and formats are kept once, so a cell
// costs a few dozen bytes beyond its text.
struct RtfCellOp
{
    enum class Kind : quint8 { Text, Image, BlockFormat, NewBlock, Table };
    Kind kind = Kind::Text;
    int index = 0; // the format's, or the nested table's
    qsizetype start = 0; // text: where it is in the table's text
    qsizetype length = 0;
};

// A cell's content: ops [first, end) of its table.
struct RtfCellContent
{
    qsizetype first = 0;
    qsizetype end = 0;
};

struct RtfCollectedRow
{
    // Rows with the same layout share one definition.
    std::shared_ptr<const RtfRowDefinition> definition;
    qsizetype firstCell = 0;
    int cells = 0;
};

// A table as the file gave it: its rows, each with its own definition.
struct RtfCollectedTable
{
    // Deques: a long table grows without copying what it holds.
    QString text;
    std::vector<QTextFormat> formats;
    std::deque<RtfCellOp> ops;
    std::vector<std::shared_ptr<RtfCollectedTable>> nested;
    std::deque<RtfCellContent> cells;
    std::deque<RtfCollectedRow> rows;
    qsizetype rowStart = 0; // the first cell of the row being read
    bool cellOpen = false;
    bool blockFormatted = false; // the open cell has a paragraph format or break

    int FormatIndex(const QTextFormat &format);
    void Append(const RtfCellOp &op);
};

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
    // Builds the outermost table at `cursor` and leaves the cursor in the
    // block after it.
    void Build(QTextCursor &cursor);

private:
    // The deepest open table, with a cell open for content.
    RtfCollectedTable &CurrentCell();
    void CloseDeeperThan(int level);
    void FinishRow(RtfCollectedTable &table, int level);

    const RtfTables &m_tables;
    std::vector<RtfRowDefinition> m_definitions; // by level, from 1
    std::vector<std::shared_ptr<RtfCollectedTable>> m_levels; // open tables, outermost first
};
