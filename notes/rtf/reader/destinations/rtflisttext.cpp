#include "notes/rtf/reader/destinations/rtflisttext.h"

#include "notes/rtf/document/rtflistlabel.h"

RtfListTextReader::RtfListTextReader(RtfListLabel &label, quint64 &shown)
    : m_label(label)
    , m_shown(shown)
{ }

bool RtfListTextReader::Word(const RtfWordInfo &word, int value, bool hasValue)
{
    Q_UNUSED(value);
    Q_UNUSED(hasValue);
    switch (word.group) {
    case RtfWordGroup::ParaReset:
    case RtfWordGroup::Align:
    case RtfWordGroup::ParaLength:
    case RtfWordGroup::LineMultiple:
    case RtfWordGroup::ParaShading:
    case RtfWordGroup::TabStop:
    case RtfWordGroup::ParagraphStyle:
    case RtfWordGroup::CharacterStyle:
    case RtfWordGroup::ListParagraph:
        return true;
    case RtfWordGroup::Table: {
        const auto table = word.As<RtfTableWord>();
        return table == RtfTableWord::InTable || table == RtfTableWord::Level;
    }
    case RtfWordGroup::ParagraphEnd:
        // Some writers put the whole item, paragraph mark and all, here.
        ++m_shown;
        m_label.AppendParagraphEnd();
        return true;
    default:
        return false;
    }
}

void RtfListTextReader::ShowBytes(QByteArrayView bytes, int codePage, const RtfCharFormat &chr)
{
    m_label.AppendBytes(bytes, codePage, chr);
}

void RtfListTextReader::ShowText(QStringView text, const RtfCharFormat &chr)
{
    m_label.AppendText(text, chr);
}

bool RtfListTextReader::Admits(RtfDestination inner) const
{
    Q_UNUSED(inner);
    return true;
}
