#include "notes/rtf/reader/destinations/rtflisttable.h"

#include "notes/encoding/codepage.h"
#include "notes/encoding/symbolfont.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/reader/rtfgroupstate.h"

#include <algorithm>

namespace {

constexpr char16_t kBulletSign = 0x2022;

QString Roman(int number, bool upper)
{
    static constexpr int kValues[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    static constexpr const char *kDigits[]
        = {"m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i"};
    QString text;
    for (int i = 0; number > 0; ++i) {
        for (; number >= kValues[i]; number -= kValues[i])
            text += QLatin1StringView(kDigits[i]);
    }
    return upper ? text.toUpper() : text;
}

QString Letters(int number, bool upper)
{
    const auto letter = char16_t((upper ? 'A' : 'a') + (number - 1) % 26);
    return QString((number - 1) / 26 + 1, QChar(letter));
}

QString OrdinalSuffix(int number)
{
    const int lastTwo = number % 100;
    if (lastTwo >= 11 && lastTwo <= 13)
        return QStringLiteral("th");
    switch (number % 10) {
    case 1:
        return QStringLiteral("st");
    case 2:
        return QStringLiteral("nd");
    case 3:
        return QStringLiteral("rd");
    default:
        return QStringLiteral("th");
    }
}

// English words for 1 to 99, as word processors write them in English
// documents; other numbers stay in digits.
QString NumberWords(int number, bool ordinal)
{
    static constexpr const char *kOnes[]
        = {"",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
           "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
           "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
    static constexpr const char *kOnesOrdinal[]
        = {"",           "First",     "Second",    "Third",       "Fourth",     "Fifth",     "Sixth",
           "Seventh",    "Eighth",    "Ninth",     "Tenth",       "Eleventh",   "Twelfth",   "Thirteenth",
           "Fourteenth", "Fifteenth", "Sixteenth", "Seventeenth", "Eighteenth", "Nineteenth"};
    static constexpr const char *kTens[]
        = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
    static constexpr const char *kTensOrdinal[]
        = {"",         "",         "Twentieth",  "Thirtieth", "Fortieth",
           "Fiftieth", "Sixtieth", "Seventieth", "Eightieth", "Ninetieth"};
    if (number < 1 || number > 99)
        return ordinal ? QString::number(number) + OrdinalSuffix(number) : QString::number(number);
    if (number < 20)
        return QLatin1StringView(ordinal ? kOnesOrdinal[number] : kOnes[number]);
    const int tens = number / 10;
    const int ones = number % 10;
    if (ones == 0)
        return QLatin1StringView(ordinal ? kTensOrdinal[tens] : kTens[tens]);
    return QLatin1StringView(kTens[tens]) + QLatin1Char('-')
        + QString(QLatin1StringView(ordinal ? kOnesOrdinal[ones] : kOnes[ones])).toLower();
}

// A run of label text in a given font: a symbol font's bytes become the
// characters it draws, other bytes are decoded in the font's code page.
void AppendLabelBytes(QByteArrayView bytes, int fontIndex, const RtfTables &tables, CodePageDecoder &decoder,
                      QString &out)
{
    const RtfFont *font = tables.Font(fontIndex);
    const int codePage = font && font->codePage ? font->codePage : tables.codePage;
    if (!font || font->symbol == SymbolFont::None) {
        decoder.Decode(bytes, codePage, out);
        return;
    }
    for (char byte : bytes) {
        const char32_t character = SymbolFontCharacter(font->symbol, uchar(byte));
        if (character >= 0x20)
            out += QString::fromUcs4(&character, 1);
    }
}

// A label character written in Unicode: a symbol font's private-use code
// becomes what the font draws. One no mapping knows, or one outside the
// basic plane (a level text counts its characters one unit each), shows as
// a bullet.
char16_t LabelUnicode(char16_t character, int fontIndex, const RtfTables &tables)
{
    const int code = SymbolFontCode(character);
    if (code < 0)
        return character;
    const RtfFont *font = tables.Font(fontIndex);
    const SymbolFont symbol = font && font->symbol != SymbolFont::None ? font->symbol : SymbolFont::Symbol;
    const char32_t mapped = SymbolFontCharacter(symbol, uchar(code));
    if (SymbolFontCode(mapped) >= 0 || QChar::requiresSurrogates(mapped))
        return kBulletSign;
    return char16_t(mapped);
}

} // namespace

QString FormatListNumber(int number, int format)
{
    using namespace RtfListFormat;
    switch (format) {
    case kNone:
    case kBullet:
        return QString();
    case kUpperRoman:
    case kLowerRoman:
        if (number >= 1 && number <= RtfLimit::kMaxRomanNumber)
            return Roman(number, format == kUpperRoman);
        break;
    case kUpperLetter:
    case kLowerLetter:
        if (number >= 1 && number <= RtfLimit::kMaxLetterNumber)
            return Letters(number, format == kUpperLetter);
        break;
    case kOrdinal:
        return QString::number(number) + OrdinalSuffix(number);
    case kCardinalText:
    case kOrdinalText:
        return NumberWords(number, format == kOrdinalText);
    case kLeadingZero:
        if (number >= 0 && number < 10)
            return QLatin1Char('0') + QString::number(number);
        break;
    default:
        break;
    }
    return QString::number(number);
}

QString ListLabel(const RtfListLevels &levels, int level, const RtfListNumbers &numbers)
{
    const RtfListLevel &own = levels[size_t(level)];
    QString label;
    if (!own.hasText) {
        // A level without \leveltext: its number and a full stop, or a bullet.
        if (own.format == RtfListFormat::kBullet)
            label = QChar(kBulletSign);
        else if (own.format != RtfListFormat::kNone)
            label = FormatListNumber(numbers[size_t(level)], own.format) + QLatin1Char('.');
    } else {
        for (QChar c : own.text) {
            if (label.size() >= RtfLimit::kMaxLabelLength)
                break;
            if (c.unicode() >= kListLevels) {
                label += c;
                continue;
            }
            const auto other = size_t(c.unicode());
            const bool decimal = own.legal && int(other) != level;
            label
                += FormatListNumber(numbers[other], decimal ? RtfListFormat::kDecimal : levels[other].format);
        }
    }
    if (label.isEmpty())
        return label;
    label.truncate(RtfLimit::kMaxLabelLength);
    switch (own.follow) {
    case RtfListLevel::Follow::Tab:
        return label + QLatin1Char('\t');
    case RtfListLevel::Follow::Space:
        return label + QLatin1Char(' ');
    case RtfListLevel::Follow::Nothing:
        break;
    }
    return label;
}

QString LevelTextFromFile(QStringView stored, QByteArrayView numberPositions)
{
    if (stored.isEmpty())
        return QString();
    const qsizetype length = qMin<qsizetype>(stored.front().unicode(), stored.size() - 1);
    std::vector<bool> placeholder(size_t(length + 1), false);
    for (char position : numberPositions) {
        const auto at = qsizetype(static_cast<unsigned char>(position));
        if (at >= 1 && at <= length)
            placeholder[size_t(at)] = true;
    }
    QString text;
    for (qsizetype i = 1; i <= length; ++i) {
        const char16_t c = stored[i].unicode();
        // Without \levelnumbers, the codes below 9 are the placeholders.
        const bool isPlaceholder = numberPositions.isEmpty() ? c < kListLevels : placeholder[size_t(i)];
        if (isPlaceholder) {
            if (c < kListLevels)
                text += QChar(c);
        } else if (c >= 0x20) {
            text += QChar(c);
        }
    }
    return text;
}

bool RtfOldNumbering::operator==(const RtfOldNumbering &other) const
{
    return level == other.level && bullet == other.bullet && continued == other.continued
        && format == other.format && start == other.start && before == other.before && after == other.after;
}

RtfListNumbering::RtfListNumbering(const RtfLists &lists)
    : m_lists(lists)
{ }

QString RtfListNumbering::Start(const RtfParaFormat &para)
{
    m_started = true;
    QString label;
    if (para.list > 0) {
        label = ListItem(para.list, para.listLevel);
    } else if (para.oldNumbering > 0 && size_t(para.oldNumbering) <= m_oldNumberings.size()) {
        label = OldItem(para.oldNumbering - 1);
    } else {
        // A paragraph outside the older numbering ends its sequence.
        m_oldLast.fill(0);
    }
    return m_labelGiven ? QString() : label;
}

void RtfListNumbering::ParagraphEnded()
{
    m_started = false;
    m_labelGiven = false;
}

int RtfListNumbering::AddOldNumbering(const RtfOldNumbering &numbering)
{
    // Each numbered paragraph repeats its numbering: keep one per run.
    if (m_oldNumberings.empty() || !(m_oldNumberings.back() == numbering))
        m_oldNumberings.push_back(numbering);
    return int(m_oldNumberings.size());
}

const RtfListLevels *RtfListNumbering::LevelsOf(int override, RtfListLevels &merged) const
{
    const auto found = m_lists.overrides.constFind(override);
    if (found == m_lists.overrides.constEnd())
        return nullptr;
    const auto list = m_lists.lists.constFind(found->listId);
    if (list == m_lists.lists.constEnd())
        return nullptr;
    if (found->levels.empty())
        return &list.value();
    merged = list.value();
    for (const auto &[index, level] : found->levels)
        merged[size_t(index)] = level;
    return &merged;
}

int RtfListNumbering::LevelFont(const RtfParaFormat &para) const
{
    RtfListLevels merged;
    const RtfListLevels *levels = para.list > 0 ? LevelsOf(para.list, merged) : nullptr;
    return levels ? (*levels)[size_t(std::clamp(para.listLevel, 0, kListLevels - 1))].font : -1;
}

int RtfListNumbering::LevelJustify(const RtfParaFormat &para) const
{
    RtfListLevels merged;
    const RtfListLevels *levels = para.list > 0 ? LevelsOf(para.list, merged) : nullptr;
    return levels ? (*levels)[size_t(std::clamp(para.listLevel, 0, kListLevels - 1))].justify : 0;
}

bool RtfListNumbering::ShowsNoLabel(const RtfParaFormat &para) const
{
    RtfListLevels merged;
    const RtfListLevels *levels = para.list > 0 ? LevelsOf(para.list, merged) : nullptr;
    const int level = std::clamp(para.listLevel, 0, kListLevels - 1);
    return levels && (*levels)[size_t(level)].follow == RtfListLevel::Follow::Nothing
        && ListLabel(*levels, level, RtfListNumbers {}).isEmpty();
}

QString RtfListNumbering::ListItem(int override, int level)
{
    RtfListLevels merged;
    const RtfListLevels *own = LevelsOf(override, merged);
    if (!own)
        return QString();
    const auto found = m_lists.overrides.constFind(override);
    const RtfListLevels &levels = *own;
    const size_t at = size_t(std::clamp(level, 0, kListLevels - 1));
    const auto startOf = [&](size_t k) { return found->hasStartAt[k] ? found->startAt[k] : levels[k].start; };

    Counters &counters = m_counters[override];
    counters.numbers[at]
        = counters.started[at] ? qMin(counters.numbers[at] + 1, RtfLimit::kMaxListNumber) : startOf(at);
    counters.started[at] = true;
    for (size_t k = at + 1; k < size_t(kListLevels); ++k) {
        if (int(at) < levels[k].restartBelow)
            counters.started[k] = false;
    }
    RtfListNumbers numbers = counters.numbers;
    for (size_t k = 0; k < at; ++k) {
        if (!counters.started[k])
            numbers[k] = startOf(k);
    }
    return ListLabel(levels, int(at), numbers);
}

QString RtfListNumbering::OldItem(int index)
{
    const RtfOldNumbering &numbering = m_oldNumberings[size_t(index)];
    if (numbering.continued)
        return QString();
    const auto slot = size_t(std::clamp(numbering.level, 0, kListLevels));
    const int last = m_oldLast[slot];
    const bool continues = last > 0 && m_oldNumberings[size_t(last - 1)] == numbering;
    m_oldCounters[slot]
        = continues ? qMin(m_oldCounters[slot] + 1, RtfLimit::kMaxListNumber) : numbering.start;
    m_oldLast[slot] = index + 1;
    for (size_t deeper = slot + 1; deeper < m_oldLast.size(); ++deeper)
        m_oldLast[deeper] = 0;
    QString label;
    if (numbering.bullet)
        label = numbering.before.isEmpty() && numbering.after.isEmpty() ? QString(QChar(kBulletSign))
                                                                        : numbering.before + numbering.after;
    else
        label = numbering.before + FormatListNumber(m_oldCounters[slot], numbering.format) + numbering.after;
    return label + QLatin1Char('\t');
}

RtfListTableReader::RtfListTableReader(RtfLists &lists, const RtfTables &tables, const RtfGroupStack &groups)
    : m_lists(lists)
    , m_tables(tables)
    , m_groups(groups)
{ }

bool RtfListTableReader::Word(const RtfWordInfo &word, int value, bool hasValue)
{
    switch (word.group) {
    case RtfWordGroup::ListTablePart:
        Begin(word.As<RtfListWord>());
        return true;
    case RtfWordGroup::ListTable:
        ListWord(word.As<RtfListWord>(), value, hasValue);
        return true;
    case RtfWordGroup::ListParagraph:
        if (word.As<RtfListParagraphWord>() == RtfListParagraphWord::Override
            && Inside(RtfListWord::Override))
            m_overrideNumber = value;
        return true;
    case RtfWordGroup::Font:
        if (Inside(RtfListWord::Level))
            m_levelFont = value;
        return true;
    default:
        return false;
    }
}

void RtfListTableReader::Text(QByteArrayView bytes)
{
    if (m_parts.empty())
        return;
    switch (m_parts.back().kind) {
    case RtfListWord::LevelText:
        for (char byte : bytes) {
            if (m_levelText.size() >= RtfLimit::kMaxLevelText)
                break;
            m_levelText += QChar(char16_t(static_cast<unsigned char>(byte)));
            m_levelTextIsByte.push_back(true);
        }
        break;
    case RtfListWord::LevelNumbers:
        if (m_levelNumbers.size() + bytes.size() <= RtfLimit::kMaxLevelText)
            m_levelNumbers.append(bytes);
        break;
    default:
        break;
    }
}

bool RtfListTableReader::Unicode(char16_t character)
{
    if (!m_parts.empty() && m_parts.back().kind == RtfListWord::LevelText
        && m_levelText.size() < RtfLimit::kMaxLevelText) {
        m_levelText += QChar(character);
        m_levelTextIsByte.push_back(false);
    }
    return true;
}

void RtfListTableReader::GroupClosed()
{
    EndPartsAbove(m_groups.Depth());
}

void RtfListTableReader::Close(const RtfGroupState &outer)
{
    Q_UNUSED(outer);
    EndPartsAbove(0);
}

void RtfListTableReader::Begin(RtfListWord part)
{
    const qsizetype depth = m_groups.Depth();
    EndPartsAbove(depth - 1); // a part not in a group of its own ends the one before it
    // The tables nest four deep; a file nesting parts deeper gets no more.
    if (m_parts.size() >= RtfLimit::kMaxListTableDepth)
        return;
    m_parts.push_back({part, depth});
    switch (part) {
    case RtfListWord::List:
        m_listId = 0;
        m_levels = RtfListLevels();
        m_levelCount = 0;
        break;
    case RtfListWord::Level:
        m_level = RtfListLevel();
        m_levelFont = -1;
        m_levelText.clear();
        m_levelTextIsByte.clear();
        m_levelNumbers.clear();
        break;
    case RtfListWord::LevelText:
        m_levelText.clear();
        m_levelTextIsByte.clear();
        m_level.hasText = true;
        break;
    case RtfListWord::LevelNumbers:
        m_levelNumbers.clear();
        break;
    case RtfListWord::Override:
        m_override = RtfLists::Override();
        m_overrideNumber = 0;
        m_overrideLevel = 0;
        break;
    case RtfListWord::OverrideLevel:
        m_overrideStartAt = false;
        m_overrideStart = -1;
        m_overrideHasFormat = false;
        break;
    default:
        break;
    }
}

void RtfListTableReader::End(RtfListWord part)
{
    switch (part) {
    case RtfListWord::List:
        if (m_lists.lists.size() < RtfLimit::kMaxLists || m_lists.lists.contains(m_listId))
            m_lists.lists.insert(m_listId, m_levels);
        break;
    case RtfListWord::Level:
        if (m_level.hasText)
            m_level.text = DecodeLevelText();
        m_level.font = m_levelFont;
        if (Inside(RtfListWord::OverrideLevel)) {
            m_overrideHasFormat = true;
            m_overrideFormat = m_level;
        } else if (Inside(RtfListWord::List) && m_levelCount < kListLevels) {
            m_levels[size_t(m_levelCount++)] = m_level;
        }
        break;
    case RtfListWord::Override:
        if (m_overrideNumber > 0
            && (m_lists.overrides.size() < RtfLimit::kMaxLists
                || m_lists.overrides.contains(m_overrideNumber)))
            m_lists.overrides.insert(m_overrideNumber, m_override);
        break;
    case RtfListWord::OverrideLevel:
        if (m_overrideLevel < kListLevels) {
            const auto at = size_t(m_overrideLevel++);
            // \listoverridestartat: the lfolevel's own \levelstartat, if it has one.
            const bool restart = m_overrideStartAt && m_overrideStart >= 0;
            if (m_overrideHasFormat) {
                if (restart)
                    m_overrideFormat.start = m_overrideStart;
                m_override.levels.emplace_back(int(at), m_overrideFormat);
            } else if (restart) {
                m_override.hasStartAt[at] = true;
                m_override.startAt[at] = m_overrideStart;
            }
        }
        break;
    default:
        break;
    }
}

void RtfListTableReader::EndPartsAbove(qsizetype depth)
{
    while (!m_parts.empty() && m_parts.back().depth > depth) {
        const RtfListWord part = m_parts.back().kind;
        // The part is still on the stack while it ends, so End() sees what holds it.
        End(part);
        m_parts.pop_back();
    }
}

bool RtfListTableReader::Inside(RtfListWord part) const
{
    return std::any_of(m_parts.begin(), m_parts.end(), [part](const Part &p) { return p.kind == part; });
}

void RtfListTableReader::ListWord(RtfListWord word, int value, bool hasValue)
{
    const bool on = !hasValue || value != 0;
    switch (word) {
    case RtfListWord::ListId:
        if (Inside(RtfListWord::Override))
            m_override.listId = value;
        else
            m_listId = value;
        break;
    case RtfListWord::NumberFormat:
        m_level.format = std::clamp(value, 0, 255);
        break;
    case RtfListWord::StartAt:
        if (Inside(RtfListWord::OverrideLevel) && !Inside(RtfListWord::Level))
            m_overrideStart = std::clamp(value, 0, RtfLimit::kMaxListStart);
        else
            m_level.start = std::clamp(value, 0, RtfLimit::kMaxListStart);
        break;
    case RtfListWord::Follow:
        m_level.follow = value == 1 ? RtfListLevel::Follow::Space
            : value == 2            ? RtfListLevel::Follow::Nothing
                                    : RtfListLevel::Follow::Tab;
        break;
    case RtfListWord::NoRestart:
        m_level.restartBelow = on ? 0 : kListLevels;
        break;
    case RtfListWord::RestartAfter:
        m_level.restartBelow = std::clamp(value, 0, kListLevels);
        break;
    case RtfListWord::Legal:
        m_level.legal = on;
        break;
    case RtfListWord::Justify:
        m_level.justify = std::clamp(value, 0, 2);
        break;
    case RtfListWord::OverrideStartAt:
        m_overrideStartAt = on;
        break;
    default:
        break;
    }
}

// The level text with its bytes decoded in the level's font: the length
// and the placeholders are below 0x20 and decode as themselves.
QString RtfListTableReader::DecodeLevelText()
{
    if (m_levelText.isEmpty())
        return QString();
    QString stored(m_levelText.front());
    for (qsizetype i = 1; i < m_levelText.size(); ++i) {
        const char16_t c = m_levelText[i].unicode();
        if (!m_levelTextIsByte[size_t(i)]) {
            stored += QChar(LabelUnicode(c, m_levelFont, m_tables));
        } else if (c < 0x20) {
            stored += QChar(c);
        } else {
            const char byte = char(c);
            AppendLabelBytes(QByteArrayView(&byte, 1), m_levelFont, m_tables, m_decoder, stored);
        }
    }
    return LevelTextFromFile(stored, m_levelNumbers);
}

RtfParaNumberingReader::RtfParaNumberingReader(RtfListNumbering &labels, const RtfTables &tables,
                                               RtfGroupStack &groups)
    : m_labels(labels)
    , m_tables(tables)
    , m_groups(groups)
{ }

void RtfParaNumberingReader::Open()
{
    m_numbering = RtfOldNumbering();
    m_font = -1;
    m_text = nullptr;
}

bool RtfParaNumberingReader::Word(const RtfWordInfo &word, int value, bool hasValue)
{
    switch (word.group) {
    case RtfWordGroup::ParaNumbering:
        switch (word.As<RtfParaNumberingWord>()) {
        case RtfParaNumberingWord::Level:
            m_numbering.level = hasValue ? std::clamp(value, 1, kListLevels) : 1;
            break;
        case RtfParaNumberingWord::Bullet:
            m_numbering.bullet = true;
            m_numbering.level = 0;
            break;
        case RtfParaNumberingWord::Body:
            m_numbering.level = 0;
            break;
        case RtfParaNumberingWord::Continue:
            m_numbering.continued = true;
            break;
        case RtfParaNumberingWord::Start:
            m_numbering.start = std::clamp(value, 0, RtfLimit::kMaxListStart);
            break;
        case RtfParaNumberingWord::Font:
            m_font = value;
            break;
        }
        return true;
    case RtfWordGroup::ParaNumberingFormat:
        m_numbering.format = word.value;
        return true;
    case RtfWordGroup::ParaNumberingText:
        m_text = word.value == 0 ? &m_numbering.before : &m_numbering.after;
        m_textDepth = m_groups.Depth();
        return true;
    default:
        return false;
    }
}

void RtfParaNumberingReader::Text(QByteArrayView bytes)
{
    if (m_text && m_text->size() + bytes.size() <= RtfLimit::kMaxNumberingText)
        AppendLabelBytes(bytes, m_font, m_tables, m_decoder, *m_text);
}

bool RtfParaNumberingReader::Unicode(char16_t character)
{
    if (m_text && m_text->size() < RtfLimit::kMaxNumberingText)
        *m_text += QChar(LabelUnicode(character, m_font, m_tables));
    return true;
}

void RtfParaNumberingReader::GroupClosed()
{
    if (m_text && m_groups.Depth() < m_textDepth)
        m_text = nullptr;
}

void RtfParaNumberingReader::Close(const RtfGroupState &outer)
{
    Q_UNUSED(outer);
    m_groups.Para().oldNumbering = m_labels.AddOldNumbering(m_numbering);
}
