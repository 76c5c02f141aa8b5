#include "notes/rtf/rtffonttable.h"

#include "notes/rtf/rtfcodepage.h"
#include "notes/rtf/rtfdocumentsink.h"

namespace {

constexpr int kMaxFontNameBytes = 256;

} // namespace

RtfFontTableReader::RtfFontTableReader(RtfTables &tables, RtfDocumentSink &sink)
    : m_tables(tables)
    , m_sink(sink)
{ }

void RtfFontTableReader::Open()
{
    m_open = false;
}

bool RtfFontTableReader::Word(const RtfWordInfo &word, int value, bool hasValue)
{
    Q_UNUSED(hasValue);
    switch (word.group) {
    case RtfWordGroup::Font:
        Start(value);
        return true;
    case RtfWordGroup::FontFamily:
        m_font.hint = word.As<QFont::StyleHint>();
        return true;
    case RtfWordGroup::FontCharset:
        m_charsetCodePage = RtfCodePage::ForCharset(value, 0);
        return true;
    case RtfWordGroup::FontCodePage:
        if (value > 0)
            m_explicitCodePage = value;
        return true;
    default:
        return false;
    }
}

void RtfFontTableReader::Text(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf(';');
        const QByteArrayView part = end < 0 ? bytes : bytes.first(end);
        if (m_open && m_name.size() + part.size() <= kMaxFontNameBytes)
            m_name.append(part);
        if (end < 0)
            return;
        Commit();
        bytes = bytes.sliced(end + 1);
    }
}

bool RtfFontTableReader::Unicode(char16_t character)
{
    Q_UNUSED(character);
    return false;
}

void RtfFontTableReader::GroupClosed()
{
    Commit();
}

void RtfFontTableReader::Close(const RtfGroupState &outer)
{
    Q_UNUSED(outer);
    Commit();
    m_sink.TablesChanged();
}

void RtfFontTableReader::Start(int id)
{
    Commit();
    m_open = true;
    m_id = id;
    m_font = RtfFont();
    m_charsetCodePage = 0;
    m_explicitCodePage = 0;
    m_name.clear();
}

void RtfFontTableReader::Commit()
{
    if (!m_open)
        return;
    m_open = false;
    const bool symbolCharset = m_charsetCodePage == RtfCodePage::kSymbol;
    m_font.codePage = m_explicitCodePage ? m_explicitCodePage : m_charsetCodePage;
    // A symbol font's name is spelt in letters, not in its glyphs.
    const int nameCodePage = symbolCharset ? RtfCodePage::kWestern : m_font.codePage;
    QString name;
    RtfDecoder().Decode(m_name, nameCodePage ? nameCodePage : m_tables.codePage, name);
    m_font.family = name.trimmed();
    m_font.symbol = SymbolFontNamed(m_font.family, symbolCharset);
    if (m_tables.fonts.size() < RtfTables::kMaxFonts || m_tables.fonts.contains(m_id))
        m_tables.fonts.insert(m_id, m_font);
}
