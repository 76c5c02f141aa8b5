#pragma once

#include <QStringView>
#include <QtGlobal>

// Fonts that draw pictures or signs in place of letters: their text is a
// glyph's code, not a character. The known ones map to the Unicode
// characters they draw.
enum class SymbolFont : quint8 {
    None, // an ordinary font
    Symbol, // Greek letters, arrows and mathematical signs
    Wingdings, // bullets, check marks, faces, hands, arrows, clocks
    Webdings,
    Other, // another font with the symbol character set
};

// Which symbol font `family` is; `symbolCharset` when the font was declared
// with the symbol character set (\fcharset2).
SymbolFont SymbolFontNamed(QStringView family, bool symbolCharset);

// The character that `code` draws in `font`. Codes the font draws nothing
// common for come back in the private use area as U+F000 + code, where a
// symbol font installed on the machine still finds its glyph; codes below
// 0x20 come back unchanged.
char32_t SymbolFontCharacter(SymbolFont font, uchar code);

// Symbol fonts written with Unicode put their codes at U+F020 to U+F0FF;
// this is that code, or -1.
inline int SymbolFontCode(char32_t character)
{
    return character >= 0xF020 && character <= 0xF0FF ? int(character - 0xF000) : -1;
}
