#include "notes/rtf/reader/rtfparawords.h"

#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/document/tables/rtfrowdefinition.h"
#include "notes/rtf/reader/rtfparaframe.h"

#include <algorithm>

RtfParaWords::RtfParaWords(RtfGroupStack &groups)
    : m_groups(groups)
{ }

void RtfParaWords::Handle(const RtfWordInfo &word, int value, bool hasValue)
{
    RtfParaFormat &para = m_groups.Para();
    switch (word.group) {
    case RtfWordGroup::ParaBorder:
        PickBorder(word.As<RtfParaBorder>());
        break;
    case RtfWordGroup::Align:
        para.align = word.As<RtfParaFormat::Align>();
        break;
    case RtfWordGroup::ParaDirection:
        para.rightToLeft = word.value != 0;
        break;
    case RtfWordGroup::LineMultiple:
        para.lineMultiple = RtfToggleOn(value, hasValue);
        break;
    case RtfWordGroup::ParaShading:
        switch (word.As<RtfShadingWord>()) {
        case RtfShadingWord::Background:
            para.shading.background = std::clamp(value, -1, RtfLimit::kMaxColours);
            break;
        case RtfShadingWord::Pattern:
            para.shading.pattern = std::clamp(value, -1, RtfLimit::kMaxColours);
            break;
        case RtfShadingWord::Percent:
            para.shading.percent = std::clamp(value, 0, 10000);
            break;
        }
        break;
    case RtfWordGroup::ParaLength: {
        const int indent = std::clamp(value, -RtfLimit::kMaxIndentTwips, RtfLimit::kMaxIndentTwips);
        const int space = std::clamp(value, 0, RtfLimit::kMaxIndentTwips);
        switch (word.As<RtfParaLength>()) {
        case RtfParaLength::LeftIndent:
            para.leftIndent = indent;
            break;
        case RtfParaLength::RightIndent:
            para.rightIndent = indent;
            break;
        case RtfParaLength::FirstIndent:
            para.firstIndent = indent;
            break;
        case RtfParaLength::SpaceBefore:
            para.spaceBefore = space;
            break;
        case RtfParaLength::SpaceAfter:
            para.spaceAfter = space;
            break;
        case RtfParaLength::LineSpacing:
            para.lineSpacing = indent;
            break;
        case RtfParaLength::AutoSpaceBefore:
            para.autoSpaceBefore = RtfToggleOn(value, hasValue);
            break;
        case RtfParaLength::AutoSpaceAfter:
            para.autoSpaceAfter = RtfToggleOn(value, hasValue);
            break;
        case RtfParaLength::ContextualSpace:
            para.contextualSpace = RtfToggleOn(value, hasValue);
            break;
        default:
            ApplyFrameWord(para.frame, word.As<RtfParaLength>(), space);
            break;
        }
        break;
    }
    case RtfWordGroup::TabStop:
        HandleTabWord(para, word.As<RtfTabWord>(), value);
        break;
    default:
        break;
    }
}

// A stop's kind and leader come first; its position ends it.
void RtfParaWords::HandleTabWord(RtfParaFormat &para, RtfTabWord word, int value)
{
    using Kind = RtfTabStop::Kind;
    using Leader = TabLeader;
    RtfTabStop &next = m_pending.nextTab;
    switch (word) {
    case RtfTabWord::Position: {
        // A stop given again where there is one replaces it.
        next.position = std::clamp(value, 0, RtfLimit::kMaxIndentTwips);
        const auto same = std::find_if(para.tabs.begin(), para.tabs.end(), [&](const RtfTabStop &stop) {
            return stop.position == next.position;
        });
        if (same != para.tabs.end())
            *same = next;
        else if (para.tabs.size() < RtfLimit::kMaxTabStops)
            para.tabs.push_back(next);
        next = RtfTabStop();
        break;
    }
    case RtfTabWord::Bar: {
        const int position = std::clamp(value, 0, RtfLimit::kMaxIndentTwips);
        if (!para.bars.contains(position) && para.bars.size() < RtfLimit::kMaxTabStops)
            para.bars.push_back(position);
        next = RtfTabStop();
        break;
    }
    case RtfTabWord::Center:
        next.kind = Kind::Center;
        break;
    case RtfTabWord::Right:
        next.kind = Kind::Right;
        break;
    case RtfTabWord::Decimal:
        next.kind = Kind::Decimal;
        break;
    case RtfTabWord::Dots:
        next.leader = Leader::Dots;
        break;
    case RtfTabWord::MiddleDots:
        next.leader = Leader::MiddleDots;
        break;
    case RtfTabWord::Hyphens:
        next.leader = Leader::Hyphens;
        break;
    case RtfTabWord::Underline:
        next.leader = Leader::Underline;
        break;
    case RtfTabWord::ThickLine:
        next.leader = Leader::ThickLine;
        break;
    case RtfTabWord::Equals:
        next.leader = Leader::Equals;
        break;
    }
}

// \brdrt, \brdrb... start a border of the paragraph, given, with no line
// until a style word draws one.
void RtfParaWords::PickBorder(RtfParaBorder border)
{
    m_pending.paraBorder = int(border);
    RtfBorder given;
    given.given = true;
    RtfParaBorders &borders = m_groups.Para().borders;
    if (border == RtfParaBorder::Box)
        std::fill_n(borders.begin(), 4, given);
    else
        borders[size_t(border)] = given;
}

// A border's style, width, colour or space, for the paragraph border just
// picked; a row's and a cell's borders take them otherwise.
bool RtfParaWords::ApplyParaBorderWord(RtfTableWord word, int value)
{
    if (m_pending.paraBorder < 0)
        return false;
    RtfParaBorders &borders = m_groups.Para().borders;
    if (m_pending.paraBorder != int(RtfParaBorder::Box))
        return ApplyBorderWord(borders[size_t(m_pending.paraBorder)], word, value);
    bool applied = false;
    for (size_t side = 0; side < 4; ++side)
        applied = ApplyBorderWord(borders[side], word, value);
    return applied;
}

bool RtfParaWords::TakeBorderWord(RtfTableWord word, int value)
{
    if (ApplyParaBorderWord(word, value))
        return true;
    EndBorderPick();
    return false;
}
