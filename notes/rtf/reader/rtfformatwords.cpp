#include "notes/rtf/reader/rtfformatwords.h"

#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/reader/destinations/rtflisttable.h"

#include <algorithm>

namespace {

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
    case RtfCharToggle::Shadow:
        chr.shadow = on;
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
    , m_paraWords(groups)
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
    const bool on = RtfToggleOn(value, hasValue);
    switch (word.group) {
    case RtfWordGroup::CharReset:
        chr = m_styles.PlainFormat(m_groups.State().para.style);
        m_charBase = chr;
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

// \pard, or a word of the paragraph's own attributes.
void RtfFormatWords::HandleParaWord(const RtfWordInfo &word, int value, bool hasValue)
{
    if (word.group != RtfWordGroup::ParaReset) {
        m_paraWords.Handle(word, value, hasValue);
        if (word.group == RtfWordGroup::Align)
            m_statedAlign = m_groups.Para().align;
        else if (word.group == RtfWordGroup::ParaDirection)
            m_statedDirection = m_groups.Para().rightToLeft;
        return;
    }
    m_statedAlign.reset();
    m_statedDirection.reset();
    RtfParaFormat &para = m_groups.Para();
    para = m_styles.ResetFormat();
    m_shapeText.KeepAnchor(para);
    m_paraWords.Reset();
}

// \sN takes the paragraph style's formats, which the paragraph's own words
// change, whether they come before or after it; \csN adds a character
// style's to the text's. Characters formatted since the last \plain or \sN
// keep their format (\pard\b Title\par\pard\s2 Heading: bold), as word
// processors show them. The style the paragraph already has, named again in
// a group of its text (as AbiWord writes "{\s32 text}{\s32 \par}"), keeps
// the paragraph's own words: its tab stops, its alignment.
void RtfFormatWords::HandleStyleWord(const RtfWordInfo &word, int value)
{
    if (word.group == RtfWordGroup::CharacterStyle) {
        m_styles.ApplyCharacterStyle(value, m_groups.Chr());
        return;
    }
    RtfParaFormat &para = m_groups.Para();
    if (const RtfStyle *style = m_styles.Paragraph(value)) {
        RtfCharFormat &chr = m_groups.Chr();
        if (chr == m_charBase || chr == m_styles.PlainFormat(para.style))
            chr = style->chr;
        m_charBase = chr;
        if (para.style != value) {
            const bool inTable = para.inTable;
            para = style->para.WithStatedSpacing(para);
            para.inTable = inTable;
            para.align = m_statedAlign.value_or(para.align);
            para.rightToLeft = m_statedDirection.value_or(para.rightToLeft);
            m_shapeText.KeepAnchor(para);
        }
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
    const auto bodyAlign = m_statedAlign;
    const auto bodyDirection = m_statedDirection;
    const RtfCharFormat bodyBase = m_charBase;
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
    m_paraWords.EndBorderPick();
    m_statedAlign = bodyAlign;
    m_statedDirection = bodyDirection;
    m_charBase = bodyBase;
}
