#include "notes/rtf/reader/destinations/rtffield.h"

#include "notes/encoding/codepage.h"
#include "notes/rtf/document/rtflimits.h"

#include <QList>

namespace {

// The instruction's words; a quoted argument is one word without its quotes.
QList<QByteArray> InstructionWords(QByteArrayView instruction)
{
    QList<QByteArray> words;
    QByteArray word;
    bool quoted = false;
    for (char c : instruction) {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) {
            if (!word.isEmpty())
                words << std::exchange(word, QByteArray());
            continue;
        }
        word += c;
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

} // namespace

std::optional<RtfSymbolField> ParseSymbolField(QByteArrayView instruction)
{
    const QList<QByteArray> words = InstructionWords(instruction);
    if (words.size() < 2 || words[0].toUpper() != "SYMBOL")
        return std::nullopt;
    bool ok = false;
    RtfSymbolField field;
    const QByteArray &code = words[1];
    field.code
        = code.startsWith("0x") || code.startsWith("0X") ? code.mid(2).toInt(&ok, 16) : code.toInt(&ok);
    if (!ok || field.code <= 0 || field.code > 0x10FFFF)
        return std::nullopt;
    for (qsizetype i = 2; i < words.size(); ++i) {
        // Switches are written "\f" in the text, which RTF spells "\\f".
        const QByteArray switchName = QByteArray(words[i]).replace("\\", "").toLower();
        if (switchName == "f" && i + 1 < words.size())
            field.font = QString::fromLatin1(words[++i]);
        else if (switchName == "u")
            field.encoding = RtfSymbolField::Encoding::Unicode;
        else if (switchName == "j")
            field.encoding = RtfSymbolField::Encoding::ShiftJis;
        else if (switchName == "a")
            field.encoding = RtfSymbolField::Encoding::Ansi;
    }
    return field;
}

char32_t SymbolFieldCharacter(const RtfSymbolField &field, const RtfFont *font, int documentCodePage)
{
    const SymbolFont symbol = font ? font->symbol : SymbolFontNamed(field.font, false);
    const bool unicode = field.encoding == RtfSymbolField::Encoding::Unicode;
    const auto character = char32_t(field.code);
    if (symbol != SymbolFont::None && (SymbolFontCode(character) >= 0 || (!unicode && field.code <= 0xFF))) {
        const int code = SymbolFontCode(character) >= 0 ? SymbolFontCode(character) : field.code;
        return SymbolFontCharacter(symbol, uchar(code));
    }
    if (unicode || field.code > 0xFFFF)
        return character;
    // A character of the font's code page: one byte, or two in Shift-JIS.
    int codePage = font && font->codePage ? font->codePage : documentCodePage;
    if (field.encoding == RtfSymbolField::Encoding::ShiftJis)
        codePage = 932;
    const char bytes[2] = {char(field.code >> 8), char(field.code & 0xFF)};
    const QByteArrayView code = field.code > 0xFF ? QByteArrayView(bytes, 2) : QByteArrayView(bytes + 1, 1);
    QString decoded;
    CodePageDecoder().Decode(code, codePage, decoded);
    return decoded.toUcs4().value(0);
}

void RtfFieldReader::Start(qsizetype depth, quint64 shown)
{
    if (!m_fields.empty() && m_fields.back().depth == depth)
        return; // \field twice in one group is one field
    m_fields.push_back({depth, shown, 0, std::nullopt});
}

std::optional<RtfSymbolField> RtfFieldReader::GroupEnded(qsizetype depth, quint64 shown)
{
    if (m_fields.empty() || (m_fields.back().depth != depth && m_fields.back().resultDepth != depth))
        return std::nullopt;
    const bool showedNothing = shown == m_fields.back().shownAtStart;
    std::optional<RtfSymbolField> symbol = std::move(m_fields.back().symbol);
    m_fields.pop_back();
    if (!showedNothing)
        return std::nullopt;
    return symbol;
}

void RtfFieldReader::ResultStarted(qsizetype depth)
{
    if (!m_fields.empty() && m_fields.back().resultDepth == 0 && depth > m_fields.back().depth)
        m_fields.back().resultDepth = depth;
}

void RtfFieldReader::Open()
{
    m_instruction.clear();
}

bool RtfFieldReader::Word(const RtfWordInfo &word, int value, bool hasValue)
{
    Q_UNUSED(word);
    Q_UNUSED(value);
    Q_UNUSED(hasValue);
    return true;
}

void RtfFieldReader::Text(QByteArrayView bytes)
{
    if (m_instruction.size() + bytes.size() <= RtfLimit::kMaxInstructionBytes)
        m_instruction.append(bytes);
}

void RtfFieldReader::Close(const RtfGroupState &outer)
{
    Q_UNUSED(outer);
    if (!m_fields.empty())
        m_fields.back().symbol = ParseSymbolField(m_instruction);
    m_instruction.clear();
}
