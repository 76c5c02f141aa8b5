#include "notes/rtf/reader/rtftextinput.h"

RtfTextInput::RtfTextInput(const Parts &parts)
    : m_parts(parts)
{ }

void RtfTextInput::Text(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    RtfDestinationReader *reader = m_parts.readers.Current();
    if (reader && !reader->ShowsText()) {
        reader->Text(bytes);
        return;
    }
    const RtfGroupState &state = m_parts.groups.State();
    if (!m_parts.readers.InText() || state.chr.hidden)
        return;
    const RtfFont *font = m_parts.tables.Font(state.chr.font);
    if (font && font->symbol != SymbolFont::None) {
        AppendSymbols(bytes, font->symbol);
        return;
    }
    const int codePage = font && font->codePage ? font->codePage : m_parts.tables.codePage;
    ++m_parts.shown;
    if (reader) {
        reader->ShowBytes(bytes, codePage, state.chr);
        return;
    }
    if (m_parts.held.HoldLeadingSpaces(bytes, state))
        return;
    m_parts.held.BeforeContent(state.para);
    m_parts.sink.AppendBytes(bytes, codePage, state.chr, state.para);
}

void RtfTextInput::HexByte(char byte)
{
    if (RtfDestinationReader *reader = m_parts.readers.Current(); reader && !reader->ShowsText())
        reader->HexByte(byte);
    else
        Text(QByteArrayView(&byte, 1));
}

bool RtfTextInput::Unicode(int value)
{
    if (value < 0)
        value += 65536;
    // No text holds a NUL; lone surrogates are mended once pairs are joined.
    char32_t character = value > 0 && value <= 0xFFFF ? char32_t(value) : char32_t(0xFFFD);
    if (RtfDestinationReader *reader = m_parts.readers.Current();
        reader && !reader->Unicode(char16_t(character)))
        return false;
    // A symbol font's codes written as Unicode sit in the private use area.
    // In a font that is no symbol font they are Windows-1252 characters, but
    // in a list item's label, whose list level says what draws them.
    const RtfFont *font = m_parts.tables.Font(m_parts.groups.State().chr.font);
    if (font && font->symbol != SymbolFont::None && SymbolFontCode(character) >= 0)
        character = SymbolFontCharacter(font->symbol, uchar(SymbolFontCode(character)));
    else if (m_parts.groups.State().reading.destination != RtfDestination::ListText)
        character = PrivateUseInOrdinaryFont(character);
    Character(character);
    return true;
}

void RtfTextInput::Character(char32_t character)
{
    const RtfGroupState &state = m_parts.groups.State();
    if (!m_parts.readers.InText() || state.chr.hidden)
        return;
    char16_t units[2] = {char16_t(character), 0};
    qsizetype length = 1;
    if (QChar::requiresSurrogates(character)) {
        units[0] = QChar::highSurrogate(character);
        units[1] = QChar::lowSurrogate(character);
        length = 2;
    }
    const QStringView text(units, length);
    ++m_parts.shown;
    if (RtfDestinationReader *reader = m_parts.readers.Current()) {
        reader->ShowText(text, state.chr);
        return;
    }
    m_parts.held.BeforeContent(state.para);
    m_parts.sink.AppendText(text, state.chr, state.para);
}

// A symbol font's bytes are glyph codes: each becomes the character it draws.
void RtfTextInput::AppendSymbols(QByteArrayView codes, SymbolFont font)
{
    for (char code : codes) {
        const char32_t character = SymbolFontCharacter(font, uchar(code));
        // Control bytes are dropped as in other text; a tab stays.
        if (character >= 0x20 || character == u'\t')
            Character(character);
    }
}

void RtfTextInput::SymbolField(const RtfSymbolField &field)
{
    const RtfFont *font = field.font.isEmpty() ? m_parts.tables.Font(m_parts.groups.State().chr.font)
                                               : m_parts.tables.FontNamed(field.font);
    const char32_t character = SymbolFieldCharacter(field, font, m_parts.tables.codePage);
    if (character >= 0x20)
        Character(character);
}
