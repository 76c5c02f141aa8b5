#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/document/tables/rtftablewords.h"
#include "notes/rtf/document/turnedtext.h"

#include <array>
#include <vector>

// A border's style, width, colour or space word, after the word that picked
// the border; false for other words.
bool ApplyBorderWord(RtfBorder &border, RtfTableWord word, int value);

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
    TextTurn turn = TextTurn::None; // \cltxbtlr: left, \cltxtbrl and \cltxtbrlv: right

    bool operator==(const RtfCellDefinition &other) const
    {
        return right == other.right && borders == other.borders && shading == other.shading
            && horizontal == other.horizontal && vertical == other.vertical
            && verticalAlign == other.verticalAlign && padding == other.padding && turn == other.turn;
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
    bool RowWord(RtfTableWord word, int value);
    bool BorderWord(RtfTableWord word, int value);
    bool CellWord(RtfTableWord word, int value);
    RtfBorder *Border();

    // The border that border words change: a row border, a side of the
    // pending cell (by RtfSide, after the row's), or none.
    int m_border = -1;
    RtfCellDefinition m_pending; // the cell whose \cellx has not come yet
};
