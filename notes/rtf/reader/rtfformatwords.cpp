#include "notes/rtf/reader/rtfformatwords.h"

#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/document/tables/rtfrowdefinition.h"
#include "notes/rtf/reader/destinations/rtflisttable.h"
#include "notes/rtf/reader/rtfparaframe.h"

#include <algorithm>

namespace {

// A toggle like \b is on without a parameter and off with \b0.
bool ToggleValue(int value, bool hasValue)
{
    return !hasValue || value != 0;
}

// \ab and \ai count only in a right-to-left run (\rtlch), as word
// processors read them.
void ApplyCharToggle(RtfCharFormat &chr, RtfCharToggle toggle, bool on)
{
    switch (toggle) {
    case RtfCharToggle::Bold:
        chr.bold = on;
        break;
    case RtfCharToggle::Italic:
        chr.italic = on;
        break;
    case RtfCharToggle::Strike:
        chr.strike = on;
        break;
    case RtfCharToggle::Hidden:
        chr.hidden = on;
        break;
    case RtfCharToggle::ComplexBold:
        if (chr.rightToLeftRun)
            chr.complexBold = qint8(on);
        break;
    case RtfCharToggle::ComplexItalic:
        if (chr.rightToLeftRun)
            chr.complexItalic = qint8(on);
        break;
    case RtfCharToggle::RightToLeft:
        chr.rightToLeftRun = on;
        break;
    case RtfCharToggle::LeftToRight:
        chr.rightToLeftRun = !on;
        break;
    }
}

} // namespace

RtfFormatWords::RtfFormatWords(RtfGroupStack &groups, const RtfStyleSheet &styles,
                               const RtfShapeText &shapeText)
    : m_groups(groups)
    , m_styles(styles)
    , m_shapeText(shapeText)
{ }

// A word that changes the text's formats, sorted by its role. False for the
// other words.
bool RtfFormatWords::Handle(const RtfWordInfo &word, int value, bool hasValue)
{
    switch (FormatRoleOf(word.group)) {
    case RtfFormatRole::CharAttribute:
    case RtfFormatRole::CharReset:
        HandleCharWord(word, value, hasValue);
        return true;
    case RtfFormatRole::ParaAttribute:
    case RtfFormatRole::ParaReset:
        HandleParaWord(word, value, hasValue);
        return true;
    case RtfFormatRole::Font:
        m_groups.Chr().font = value;
        return true;
    case RtfFormatRole::Style:
        HandleStyleWord(word, value);
        return true;
    case RtfFormatRole::List:
        HandleListWord(word.As<RtfListParagraphWord>(), value);
        return true;
    case RtfFormatRole::None:
        return false;
    }
    return false;
}

void RtfFormatWords::HandleCharWord(const RtfWordInfo &word, int value, bool hasValue)
{
    RtfCharFormat &chr = m_groups.Chr();
    const bool on = ToggleValue(value, hasValue);
    switch (word.group) {
    case RtfWordGroup::CharReset:
        chr = m_styles.PlainFormat(m_groups.State().para.style);
        break;
    case RtfWordGroup::CharToggle:
        ApplyCharToggle(chr, word.As<RtfCharToggle>(), on);
        break;
    case RtfWordGroup::Underline:
        chr.underline = on ? word.As<RtfCharFormat::Underline>() : RtfCharFormat::Underline::None;
        break;
    case RtfWordGroup::Script:
        chr.script = on ? word.As<RtfCharFormat::Script>() : RtfCharFormat::Script::Normal;
        break;
    case RtfWordGroup::Caps:
        chr.caps = on ? word.As<RtfCharFormat::Caps>() : RtfCharFormat::Caps::Normal;
        break;
    case RtfWordGroup::CharNumber:
        switch (word.As<RtfCharNumber>()) {
        case RtfCharNumber::FontSize:
            chr.halfPoints = hasValue && value > 0 ? std::clamp(value, 2, RtfLimit::kMaxHalfPoints) : 24;
            break;
        case RtfCharNumber::ComplexFontSize: // as \fs, for the right-to-left run's complex script
            if (chr.rightToLeftRun)
                chr.complexHalfPoints
                    = hasValue && value > 0 ? std::clamp(value, 2, RtfLimit::kMaxHalfPoints) : 24;
            break;
        case RtfCharNumber::Raise: // by 3 pt without a number
            chr.raiseHalfPoints
                = hasValue ? std::clamp(value, -RtfLimit::kMaxHalfPoints, RtfLimit::kMaxHalfPoints) : 6;
            break;
        case RtfCharNumber::Lower:
            chr.raiseHalfPoints
                = hasValue ? -std::clamp(value, -RtfLimit::kMaxHalfPoints, RtfLimit::kMaxHalfPoints) : -6;
            break;
        case RtfCharNumber::Foreground:
            chr.foreground = std::clamp(value, -1, RtfLimit::kMaxColours);
            break;
        case RtfCharNumber::Background:
            chr.background = std::clamp(value, -1, RtfLimit::kMaxColours);
            break;
        case RtfCharNumber::SpacingQuarterPoints: // a quarter point is five twips
            chr.spacingTwips
                = std::clamp(value, -RtfLimit::kMaxSpacingTwips / 5, RtfLimit::kMaxSpacingTwips / 5) * 5;
            break;
        case RtfCharNumber::SpacingTwips:
            chr.spacingTwips = std::clamp(value, -RtfLimit::kMaxSpacingTwips, RtfLimit::kMaxSpacingTwips);
            break;
        }
        break;
    default:
        break;
    }
}

void RtfFormatWords::HandleParaWord(const RtfWordInfo &word, int value, bool hasValue)
{
    RtfParaFormat &para = m_groups.Para();
    switch (word.group) {
    case RtfWordGroup::ParaReset:
        para = m_styles.ResetFormat();
        m_shapeText.KeepAnchor(para);
        m_pending = Pending();
        break;
    case RtfWordGroup::ParaBorder:
        PickParaBorder(word.As<RtfParaBorder>());
        break;
    case RtfWordGroup::Align:
        para.align = word.As<RtfParaFormat::Align>();
        break;
    case RtfWordGroup::ParaDirection:
        para.rightToLeft = word.value != 0;
        break;
    case RtfWordGroup::LineMultiple:
        para.lineMultiple = ToggleValue(value, hasValue);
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
            para.autoSpaceBefore = ToggleValue(value, hasValue);
            break;
        case RtfParaLength::AutoSpaceAfter:
            para.autoSpaceAfter = ToggleValue(value, hasValue);
            break;
        case RtfParaLength::ContextualSpace:
            para.contextualSpace = ToggleValue(value, hasValue);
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
void RtfFormatWords::HandleTabWord(RtfParaFormat &para, RtfTabWord word, int value)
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
void RtfFormatWords::PickParaBorder(RtfParaBorder border)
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
bool RtfFormatWords::ApplyParaBorderWord(RtfTableWord word, int value)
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

// \sN takes the paragraph style's formats, which the paragraph's own words
// then change; \csN adds a character style's to the text's.
void RtfFormatWords::HandleStyleWord(const RtfWordInfo &word, int value)
{
    if (word.group == RtfWordGroup::CharacterStyle) {
        m_styles.ApplyCharacterStyle(value, m_groups.Chr());
        return;
    }
    RtfParaFormat &para = m_groups.Para();
    if (const RtfStyle *style = m_styles.Paragraph(value)) {
        const bool inTable = para.inTable;
        para = style->para.WithStatedSpacing(para);
        para.inTable = inTable;
        m_shapeText.KeepAnchor(para);
        m_groups.Chr() = style->chr;
    }
    para.style = value;
}

void RtfFormatWords::HandleListWord(RtfListParagraphWord word, int value)
{
    RtfParaFormat &para = m_groups.Para();
    if (word == RtfListParagraphWord::Override)
        para.list = qMax(value, 0);
    else
        para.listLevel = std::clamp(value, 0, kListLevels - 1);
}

// A style's word applied as the body would apply it, on formats of its own.
void RtfFormatWords::ApplyStyleWord(RtfCharFormat &chr, RtfParaFormat &para, const RtfStyleWord &word)
{
    m_groups.Open();
    m_groups.Chr() = chr;
    m_groups.Para() = para;
    switch (FormatRoleOf(word.word.group)) {
    case RtfFormatRole::Font:
        m_groups.Chr().font = word.value;
        break;
    case RtfFormatRole::List:
        HandleListWord(word.word.As<RtfListParagraphWord>(), word.value);
        break;
    case RtfFormatRole::ParaAttribute:
    case RtfFormatRole::ParaReset:
        HandleParaWord(word.word, word.value, word.hasValue);
        break;
    case RtfFormatRole::CharAttribute:
    case RtfFormatRole::CharReset:
        HandleCharWord(word.word, word.value, word.hasValue);
        break;
    case RtfFormatRole::Style:
    case RtfFormatRole::None:
        break;
    }
    chr = m_groups.State().chr;
    para = m_groups.State().para;
    m_groups.Close();
    m_pending.paraBorder = -1;
}

bool RtfFormatWords::TakeParaBorderWord(RtfTableWord word, int value)
{
    if (ApplyParaBorderWord(word, value))
        return true;
    m_pending.paraBorder = -1;
    return false;
}
