#include "notes/rtf/reader/destinations/rtffonttable.h"

#include "notes/encoding/codepage.h"
#include "notes/rtf/document/rtfdocumentsink.h"
#include "notes/rtf/document/rtflimits.h"

#include <QFontInfo>
#include <QGuiApplication>

namespace {

// Whether the system shows `family` in a font chosen for that name: the
// family itself or a substitute fontconfig knows for it, rather than the
// default it falls back to for any unknown name. Asking costs a font match
// (about a millisecond), so the answers are kept, and past 128 names (word
// processors' font tables hold a few dozen) a name is taken to have none.
bool HasSubstitute(const QString &family)
{
    if (!qGuiApp || family.isEmpty())
        return false;
    static QHash<QString, bool> known;
    const auto found = known.constFind(family);
    if (found != known.constEnd())
        return found.value();
    if (known.size() >= RtfLimit::kMaxFontsAsked)
        return false;
    static const QString fallback = QFontInfo(QFont(QStringLiteral("kestrum-no-such-family"))).family();
    const bool substituted = IsFontInstalled(family) || QFontInfo(QFont(family)).family() != fallback;
    known.insert(family, substituted);
    return substituted;
}

// A family the system knows neither by its name nor by a substitute may be
// a variant of one it knows by its first words ("Liberation Sans Unicode
// MS" of Liberation Sans), as word processors read it; a few words are
// dropped at most.
QString KnownLeadingFamily(const QString &family)
{
    constexpr int kMostWordsDropped = 3;
    QString candidate = family;
    for (int dropped = 0; dropped < kMostWordsDropped; ++dropped) {
        const qsizetype space = candidate.lastIndexOf(u' ');
        if (space <= 0)
            break;
        candidate.truncate(space);
        if (HasSubstitute(candidate))
            return candidate;
    }
    return family;
}

// Word processors draw Times, where it is missing, in Liberation Serif,
// made to its metrics; fontconfig would give Nimbus Roman, whose lines
// stand a sixth further apart (22 px at 12 pt against 19).
QString MetricCompatibleFamily(const QString &family)
{
    static const QString kLiberationSerif = QStringLiteral("Liberation Serif");
    if (family.compare(QLatin1String("Times"), Qt::CaseInsensitive) == 0 && !IsFontInstalled(family)
        && IsFontInstalled(kLiberationSerif))
        return kLiberationSerif;
    return QString();
}

} // namespace

QString BaseFontFamily(const QString &name)
{
    static const char *const kSuffixes[]
        = {" CE", " Cyr", " Greek", " Baltic", " Tur", " (Hebrew)", " (Arabic)", " (Vietnamese)"};
    for (const char *suffix : kSuffixes) {
        const QLatin1StringView text(suffix);
        if (name.size() > text.size() && name.endsWith(text))
            return name.chopped(text.size());
    }
    return name;
}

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
        m_charsetCodePage = CodePage::ForCharset(value, 0);
        return true;
    case RtfWordGroup::FontAlternative:
        m_inAlternative = true;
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
        QByteArray &name = m_inAlternative ? m_alternative : m_name;
        if (m_open && name.size() + part.size() <= RtfLimit::kMaxFontNameBytes)
            name.append(part);
        if (m_inAlternative)
            return; // an alternative's ';' does not end the entry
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
    if (m_inAlternative) {
        m_inAlternative = false;
        return;
    }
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
    m_alternative.clear();
    m_inAlternative = false;
}

void RtfFontTableReader::Commit()
{
    if (!m_open)
        return;
    m_open = false;
    const bool symbolCharset = m_charsetCodePage == CodePage::kSymbol;
    m_font.codePage = m_explicitCodePage ? m_explicitCodePage : m_charsetCodePage;
    // A symbol font's name is spelt in letters, not in its glyphs.
    int nameCodePage = symbolCharset ? CodePage::kWestern : m_font.codePage;
    if (!nameCodePage)
        nameCodePage = m_tables.codePage;
    CodePageDecoder decoder;
    QString name;
    decoder.Decode(m_name, nameCodePage, name);
    m_font.family = BaseFontFamily(name.trimmed());
    if (!m_alternative.isEmpty() && (m_font.family.isEmpty() || !IsFontInstalled(m_font.family))) {
        QString alternative;
        decoder.Decode(m_alternative, nameCodePage, alternative);
        alternative = BaseFontFamily(alternative.trimmed());
        if (!alternative.isEmpty() && IsFontInstalled(alternative))
            m_font.family = alternative;
    }
    m_font.symbol = SymbolFontNamed(m_font.family, symbolCharset);
    m_font.metricFamily = MetricCompatibleFamily(m_font.family);
    const bool known = HasSubstitute(m_font.family);
    if (!known && m_font.symbol == SymbolFont::None && !m_font.family.isEmpty())
        m_font.family = KnownLeadingFamily(m_font.family);
    if (m_font.hint != QFont::AnyStyle && (known || HasSubstitute(m_font.family)))
        m_font.hint = QFont::AnyStyle;
    // A symbol font read as ordinary text has the document's code page.
    if (symbolCharset && m_font.symbol == SymbolFont::None && !m_explicitCodePage)
        m_font.codePage = 0;
    if (!m_families.contains(m_font.family)) {
        if (m_families.size() < RtfLimit::kMaxFontFamilies)
            m_families.insert(m_font.family);
        else
            m_font.family.clear();
    }
    if (m_tables.fonts.size() < RtfLimit::kMaxFonts || m_tables.fonts.contains(m_id))
        m_tables.fonts.insert(m_id, m_font);
}
