#pragma once

#include <QString>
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
    OpenSymbol, // LibreOffice's bullets, written as Windows code page bytes
    Other, // another font with the symbol character set, installed here
};

// Which symbol font `family` is; `symbolCharset` when the font was declared
// with the symbol character set (\fcharset2). A symbol-charset font with no
// table that this machine lacks as well is an ordinary font: no installed
// font draws its codes, so its bytes are read as the code page's characters.
SymbolFont SymbolFontNamed(QStringView family, bool symbolCharset);

// Whether the text of `font` arrives as the characters it draws, which an
// ordinary font shows: the symbol font itself maps them to other glyphs or
// lacks them.
inline bool ShownInOrdinaryFont(SymbolFont font)
{
    return font != SymbolFont::None && font != SymbolFont::Other;
}

// Whether the system has the family; without a GUI application (a command
// line tool) no font database can be asked, and every name counts as
// installed.
bool IsFontInstalled(const QString &family);

// The character that `code` draws in `font`. Codes the font draws nothing
// common for come back in the private use area as U+F000 + code, where a
// symbol font installed on the machine still finds its glyph; codes below
// 0x20 come back unchanged.
char32_t SymbolFontCharacter(SymbolFont font, uchar code);

// A symbol font's code written with Unicode (U+F020 to U+F0FF) in a font
// that is no symbol font the reader knows: writers such as LibreOffice mean
// the Windows-1252 character of its low byte, "•" for U+F095. Unchanged
// where that byte has none.
char32_t PrivateUseInOrdinaryFont(char32_t character);

// Symbol fonts written with Unicode put their codes at U+F020 to U+F0FF;
// this is that code, or -1.
inline int SymbolFontCode(char32_t character)
{
    return character >= 0xF020 && character <= 0xF0FF ? int(character - 0xF000) : -1;
}
