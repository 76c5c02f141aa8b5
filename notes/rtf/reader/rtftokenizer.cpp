#include "notes/rtf/reader/rtftokenizer.h"

#include "notes/rtf/document/rtflimits.h"

#include <climits>

namespace {

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes that end a run of literal text.
struct TextStops
{
    bool stop[256] = {};
    constexpr TextStops()
    {
        stop[static_cast<unsigned char>('\\')] = true;
        stop[static_cast<unsigned char>('{')] = true;
        stop[static_cast<unsigned char>('}')] = true;
        stop[static_cast<unsigned char>('\r')] = true;
        stop[static_cast<unsigned char>('\n')] = true;
    }
};
constexpr TextStops kTextStops;

RtfToken MakeToken(RtfToken::Kind kind)
{
    RtfToken token;
    token.kind = kind;
    return token;
}

} // namespace

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

RtfTokenizer::RtfTokenizer(QByteArrayView input)
    : m_input(input)
{ }

RtfToken RtfTokenizer::Next()
{
    const qsizetype size = m_input.size();
    while (m_pos < size) {
        m_tokenStart = m_pos;
        const char c = m_input[m_pos];
        switch (c) {
        case '{':
            ++m_pos;
            return MakeToken(RtfToken::Kind::GroupOpen);
        case '}':
            ++m_pos;
            return MakeToken(RtfToken::Kind::GroupClose);
        case '\\':
            ++m_pos;
            return ReadEscape();
        case '\r':
        case '\n':
            // Line breaks in the file are layout of the file, not of the text.
            ++m_pos;
            continue;
        default:
            return ReadText();
        }
    }
    m_tokenStart = size;
    return MakeToken(RtfToken::Kind::End);
}

RtfToken RtfTokenizer::ReadEscape()
{
    if (m_pos >= m_input.size())
        return MakeToken(RtfToken::Kind::End);
    const char c = m_input[m_pos];
    if (IsLetter(c))
        return ReadControlWord();
    if (c == '\'') {
        ++m_pos;
        return ReadHexByte();
    }
    ++m_pos;
    if (c == '\r' || c == '\n') {
        // A backslash before a line break is an old way of writing \par.
        RtfToken token = MakeToken(RtfToken::Kind::ControlWord);
        token.bytes = "par";
        return token;
    }
    RtfToken token = MakeToken(RtfToken::Kind::ControlSymbol);
    token.symbol = c;
    return token;
}

RtfToken RtfTokenizer::ReadControlWord()
{
    const qsizetype size = m_input.size();
    const qsizetype start = m_pos;
    while (m_pos < size && IsLetter(m_input[m_pos]))
        ++m_pos;
    RtfToken token = MakeToken(RtfToken::Kind::ControlWord);
    if (m_pos - start <= RtfLimit::kMaxWordLength)
        token.bytes = m_input.sliced(start, m_pos - start);

    bool negative = false;
    if (m_pos + 1 < size && m_input[m_pos] == '-' && IsDigit(m_input[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    if (m_pos < size && IsDigit(m_input[m_pos])) {
        // Numbers beyond int range are clamped, however many digits follow.
        long long value = 0;
        while (m_pos < size && IsDigit(m_input[m_pos])) {
            if (value <= INT_MAX)
                value = value * 10 + (m_input[m_pos] - '0');
            ++m_pos;
        }
        if (value > INT_MAX)
            value = INT_MAX;
        token.parameter = static_cast<int>(negative ? -value : value);
        token.hasParameter = true;
    }
    if (m_pos < size && m_input[m_pos] == ' ')
        ++m_pos;

    if (token.bytes == "bin" && token.hasParameter && token.parameter > 0)
        return ReadBinary(token.parameter);
    return token;
}

RtfToken RtfTokenizer::ReadHexByte()
{
    int value = 0;
    for (int digit = 0; digit < 2; ++digit) {
        const int nibble = m_pos < m_input.size() ? HexValue(m_input[m_pos]) : -1;
        if (nibble < 0) {
            // A malformed escape stands for nothing; what follows is read normally.
            return MakeToken(RtfToken::Kind::Text);
        }
        value = value * 16 + nibble;
        ++m_pos;
    }
    RtfToken token = MakeToken(RtfToken::Kind::HexByte);
    token.hexValue = static_cast<unsigned char>(value);
    return token;
}

RtfToken RtfTokenizer::ReadBinary(int length)
{
    const qsizetype available = m_input.size() - m_pos;
    const qsizetype taken = qMin<qsizetype>(length, available);
    RtfToken token = MakeToken(RtfToken::Kind::Binary);
    token.bytes = m_input.sliced(m_pos, taken);
    token.parameter = static_cast<int>(taken);
    token.hasParameter = true;
    m_pos += taken;
    return token;
}

RtfToken RtfTokenizer::ReadText()
{
    const qsizetype size = m_input.size();
    const qsizetype start = m_pos;
    const char *data = m_input.data();
    while (m_pos < size && !kTextStops.stop[static_cast<unsigned char>(data[m_pos])])
        ++m_pos;
    RtfToken token = MakeToken(RtfToken::Kind::Text);
    token.bytes = m_input.sliced(start, m_pos - start);
    return token;
}
