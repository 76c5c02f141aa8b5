#pragma once

#include "notes/rtf/document/tables/rtfrowdefinition.h"

#include <QString>
#include <QTextFormat>

#include <deque>
#include <memory>
#include <vector>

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
