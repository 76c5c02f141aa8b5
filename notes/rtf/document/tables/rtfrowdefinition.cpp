#include "notes/rtf/document/tables/rtfrowdefinition.h"

#include "notes/rtf/document/rtflimits.h"

#include <algorithm>

namespace {

using Word = RtfTableWord;
using Merge = RtfCellDefinition::Merge;

bool IsBorderDetail(RtfTableWord word)
{
    RtfBorder scratch;
    return ApplyBorderWord(scratch, word, 0);
}

} // namespace

bool ApplyBorderWord(RtfBorder &border, RtfTableWord word, int value)
{
    switch (word) {
    case Word::BorderSingle:
        border.style = RtfBorder::Style::Single;
        break;
    case Word::BorderThick:
        border.style = RtfBorder::Style::Thick;
        break;
    case Word::BorderDouble:
        border.style = RtfBorder::Style::Double;
        break;
    case Word::BorderDotted:
        border.style = RtfBorder::Style::Dotted;
        break;
    case Word::BorderDashed:
        border.style = RtfBorder::Style::Dashed;
        break;
    case Word::BorderShadow:
        border.style = RtfBorder::Style::Shadow;
        break;
    case Word::BorderNone:
        border.style = RtfBorder::Style::None;
        break;
    case Word::BorderWidth:
        border.width = std::clamp(value, 0, RtfLimit::kMaxBorderTwips);
        break;
    case Word::BorderColour:
        border.colour = std::clamp(value, -1, RtfLimit::kMaxColours);
        break;
    case Word::BorderSpace:
        border.space = std::clamp(value, 0, RtfLimit::kMaxBorderTwips);
        break;
    default:
        return false;
    }
    return true;
}

RtfBorder *RtfRowDefinition::Border()
{
    constexpr int kRowBorders = int(RowBorder::Count);
    if (m_border < 0)
        return nullptr;
    return m_border < kRowBorders ? &rowBorders[size_t(m_border)]
                                  : &m_pending.borders[size_t(m_border - kRowBorders)];
}

bool RtfRowDefinition::Word(RtfTableWord word, int value, bool hasValue)
{
    Q_UNUSED(hasValue);
    return RowWord(word, value) || BorderWord(word, value) || CellWord(word, value);
}

// The row's own words, and \cellx, which ends a cell's definition.
bool RtfRowDefinition::RowWord(RtfTableWord word, int value)
{
    const int twips = std::clamp(value, -RtfLimit::kMaxRowTwips, RtfLimit::kMaxRowTwips);
    switch (word) {
    case Word::RowDefaults:
        *this = RtfRowDefinition();
        break;
    case Word::CellBoundary:
        m_pending.right = twips;
        if (int(cells.size()) < RtfLimit::kMaxRowCells)
            cells.push_back(m_pending);
        m_pending = RtfCellDefinition();
        m_border = -1;
        break;
    case Word::RowLeft:
        left = twips;
        break;
    case Word::RowGap:
        gap = std::clamp(value, 0, RtfLimit::kMaxRowTwips);
        break;
    case Word::RowHeight:
        height = twips;
        break;
    case Word::RowAlignLeft:
        align = Qt::AlignLeft;
        break;
    case Word::RowAlignCenter:
        align = Qt::AlignHCenter;
        break;
    case Word::RowAlignRight:
        align = Qt::AlignRight;
        break;
    case Word::RowPadTop:
    case Word::RowPadLeft:
    case Word::RowPadBottom:
    case Word::RowPadRight:
        padding[size_t(word) - size_t(Word::RowPadTop)] = std::clamp(value, 0, RtfLimit::kMaxRowTwips);
        break;
    default:
        return false;
    }
    return true;
}

// A word that picks a border of the row or of the pending cell, and those
// that give the picked border its style, width and colour.
bool RtfRowDefinition::BorderWord(RtfTableWord word, int value)
{
    const auto pick = [this](int border) {
        m_border = border;
        *Border() = RtfBorder();
        Border()->given = true;
    };
    const auto pickSide = [&pick](RtfSide side) { pick(int(RowBorder::Count) + int(side)); };
    switch (word) {
    case Word::RowBorderTop:
    case Word::RowBorderLeft:
    case Word::RowBorderBottom:
    case Word::RowBorderRight:
    case Word::RowBorderHorizontal:
    case Word::RowBorderVertical:
        pick(int(word) - int(Word::RowBorderTop));
        break;
    case Word::CellBorderTop:
        pickSide(RtfSide::Top);
        break;
    case Word::CellBorderLeft:
        pickSide(RtfSide::Left);
        break;
    case Word::CellBorderBottom:
        pickSide(RtfSide::Bottom);
        break;
    case Word::CellBorderRight:
        pickSide(RtfSide::Right);
        break;
    case Word::OtherBorder:
        m_border = -1;
        break;
    default:
        if (RtfBorder *border = Border())
            return ApplyBorderWord(*border, word, value);
        return IsBorderDetail(word);
    }
    return true;
}

// The pending cell's merging, shading, alignment and padding.
bool RtfRowDefinition::CellWord(RtfTableWord word, int value)
{
    switch (word) {
    case Word::CellMergeFirst:
        m_pending.horizontal = Merge::First;
        break;
    case Word::CellMerge:
        m_pending.horizontal = Merge::Next;
        break;
    case Word::CellVerticalMergeFirst:
        m_pending.vertical = Merge::First;
        break;
    case Word::CellVerticalMerge:
        m_pending.vertical = Merge::Next;
        break;
    case Word::CellBackground:
        m_pending.shading.background = std::clamp(value, -1, RtfLimit::kMaxColours);
        break;
    case Word::CellPattern:
        m_pending.shading.pattern = std::clamp(value, -1, RtfLimit::kMaxColours);
        break;
    case Word::CellShading:
        m_pending.shading.percent = std::clamp(value, 0, 10000);
        break;
    case Word::CellAlignTop:
        m_pending.verticalAlign = Qt::AlignTop;
        break;
    case Word::CellAlignCenter:
        m_pending.verticalAlign = Qt::AlignVCenter;
        break;
    case Word::CellAlignBottom:
        m_pending.verticalAlign = Qt::AlignBottom;
        break;
    case Word::CellTextAcross:
        m_pending.turn = TextTurn::None;
        break;
    case Word::CellTextUpward:
        m_pending.turn = TextTurn::Left;
        break;
    case Word::CellTextDownward:
        m_pending.turn = TextTurn::Right;
        break;
    case Word::CellPadTop:
    case Word::CellPadLeft:
    case Word::CellPadBottom:
    case Word::CellPadRight:
        m_pending.padding[size_t(word) - size_t(Word::CellPadTop)]
            = std::clamp(value, 0, RtfLimit::kMaxRowTwips);
        break;
    default:
        return false;
    }
    return true;
}
