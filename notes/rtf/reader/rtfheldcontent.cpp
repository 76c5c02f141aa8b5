#include "notes/rtf/reader/rtfheldcontent.h"

#include "notes/encoding/symbolfont.h"
#include "notes/rtf/document/rtflimits.h"

#include <algorithm>
#include <utility>

RtfHeldContent::RtfHeldContent(const Parts &parts)
    : m_parts(parts)
{ }

void RtfHeldContent::HoldNoteMark(const QString &mark, bool ownMark)
{
    m_held.noteMark = mark;
    m_held.noteOwnMark = ownMark;
}

void RtfHeldContent::ShowNoteMark(const RtfCharFormat &chr, const RtfParaFormat &para)
{
    BeforeContent(para);
    if (!m_held.noteMark.isEmpty())
        m_parts.sink.AppendText(std::exchange(m_held.noteMark, QString()), chr, para);
}

void RtfHeldContent::BeforeContent(const RtfParaFormat &para)
{
    ReleaseHeld(para);
    StartListLabel(para);
    if (m_held.leadingSpaces > 0)
        m_parts.sink.AppendText(QString(std::exchange(m_held.leadingSpaces, 0), u' '),
                                m_held.leadingSpacesFormat, para);
}

// Spaces that start a list item wait: writers that lay their files out
// (online word processors) put some before the item's {\listtext}, which is
// then its label, and they go. Before other content they are text, after
// the label the list table gives.
bool RtfHeldContent::HoldLeadingSpaces(QByteArrayView bytes, const RtfGroupState &state)
{
    const RtfParaFormat &para = state.para;
    if (m_parts.numbering.ContentStarted() || (para.list == 0 && para.oldNumbering == 0)
        || !std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' '; }))
        return false;
    if (m_held.leadingSpaces == 0)
        m_held.leadingSpacesFormat = state.chr;
    m_held.leadingSpaces
        = int(std::min<qsizetype>(m_held.leadingSpaces + bytes.size(), RtfLimit::kMaxLabelLength));
    return true;
}

void RtfHeldContent::ReleaseHeld(const RtfParaFormat &para)
{
    ++m_parts.shown;
    // Text beside a picture's copy (a shape's result) leaves the choice open.
    if (m_parts.groups.State().reading.pictureRole != RtfPictureRole::Alternative)
        m_parts.pictures.ContentFollows();
    m_parts.notes.ReleaseMark();
    // A note whose text has no \chftn of its own starts with its mark,
    // raised, and a space.
    if (!m_held.noteOwnMark && !m_held.noteMark.isEmpty()) {
        RtfCharFormat chr = m_parts.groups.State().chr;
        chr.script = RtfCharFormat::Script::Super;
        m_parts.sink.AppendText(std::exchange(m_held.noteMark, QString()), chr, para);
        m_parts.sink.AppendText(u" ", m_parts.groups.State().chr, para);
    }
    if (m_parts.shapeText.Reading())
        return;
    if (m_parts.numbering.ShowsNoLabel(para) && m_parts.label.DropBlank()) {
        m_parts.numbering.LabelGiven();
        return;
    }
    if (m_parts.label.Empty())
        return;
    m_parts.sink.BeginLabel(m_parts.numbering.LevelJustify(para));
    m_parts.label.Release(m_parts.sink, para, [&](char32_t code) { return ListLabelSymbol(para, code); });
    m_parts.numbering.LabelGiven();
    m_parts.sink.EndLabel();
}

// A symbol code in a list item's label, in a font that is no symbol font
// (LibreOffice's \listtext follows a \plain): the item's list level names
// the font it is drawn in.
char32_t RtfHeldContent::ListLabelSymbol(const RtfParaFormat &para, char32_t code) const
{
    const RtfFont *font = m_parts.tables.Font(m_parts.numbering.LevelFont(para));
    if (font && font->symbol != SymbolFont::None)
        return SymbolFontCharacter(font->symbol, uchar(SymbolFontCode(code)));
    return PrivateUseInOrdinaryFont(code);
}

// The first content of a list paragraph brings its label from the list
// table, unless the file gave the label itself.
void RtfHeldContent::StartListLabel(const RtfParaFormat &para)
{
    if (m_parts.numbering.ContentStarted() || m_parts.shapeText.Reading())
        return;
    const QString label = m_parts.numbering.Start(para);
    if (label.isEmpty())
        return;
    // Set at full size, as word processors set labels.
    RtfCharFormat chr = m_parts.groups.State().chr;
    chr.script = RtfCharFormat::Script::Normal;
    m_parts.sink.BeginLabel(m_parts.numbering.LevelJustify(para));
    m_parts.sink.AppendText(label, chr, para);
    m_parts.sink.EndLabel();
}

void RtfHeldContent::EndParagraphContent()
{
    if (!m_parts.shapeText.Reading())
        m_parts.numbering.ParagraphEnded();
}
