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
    switch (FormatRoleOf(word.group)) {
    case RtfFormatRole::ParaAttribute:
    case RtfFormatRole::ParaReset:
    case RtfFormatRole::Style:
    case RtfFormatRole::List:
        return true;
    case RtfFormatRole::CharAttribute:
    case RtfFormatRole::CharReset:
    case RtfFormatRole::Font:
    case RtfFormatRole::None:
        break;
    }
    switch (word.group) {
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
