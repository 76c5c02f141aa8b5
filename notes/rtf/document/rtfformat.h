#pragma once

#include "notes/encoding/symbolfont.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>

#include <vector>

// Character properties as RTF states them: indexes into the font and colour
// tables rather than resolved values, so comparing two runs is cheap.
struct RtfCharFormat
{
    enum class Underline : quint8 { None, Single, Dotted, Dashed, DashDot, DashDotDot, Wave };
    enum class Script : quint8 { Normal, Super, Sub };
    enum class Caps : quint8 { Normal, All, Small };

    int font = -1; // -1: the document's default font
    int halfPoints = 24; // RTF's default size is 12 pt
    int foreground = -1; // colour table index; -1 is the automatic colour
    int background = -1;
    int raiseHalfPoints = 0;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool hidden = false;
    Underline underline = Underline::None;
    Script script = Script::Normal;
    Caps caps = Caps::Normal;

    bool operator==(const RtfCharFormat &other) const;
    bool operator!=(const RtfCharFormat &other) const { return !(*this == other); }
};

size_t qHash(const RtfCharFormat &format, size_t seed = 0);

struct RtfTables;

// Shading of a cell or a paragraph: a pattern colour laid over a background
// colour at a percentage (in hundredths of a percent).
struct RtfShading
{
    int background = -1; // \clcbpat, \cbpat
    int pattern = -1; // \clcfpat, \cfpat
    int percent = 0; // \clshdng, \shading: 0..10000

    bool IsSet() const { return background >= 0 || percent > 0; }
    // The colour the shading shows; invalid when it shows none.
    QColor Colour(const RtfTables &tables) const;
    bool operator==(const RtfShading &other) const
    {
        return background == other.background && pattern == other.pattern && percent == other.percent;
    }
};

// Paragraph properties, lengths in twips.
struct RtfParaFormat
{
    enum class Align : quint8 { Left, Center, Right, Justify };

    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0; // \sl: 0 automatic, >0 at least, <0 exactly
    bool lineMultiple = false;
    bool inTable = false;
    int nestLevel = 1; // \itap: of tables nested in cells, the one the paragraph is in
    Align align = Align::Left;
    RtfShading shading;
    // What the paragraph belongs to rather than how it is laid out; equality
    // leaves these out, since they never change the block's format.
    int style = 0; // \s: the paragraph style
    int list = 0; // \ls: the list override, 0 for none
    int listLevel = 0; // \ilvl
    int oldNumbering = 0; // \pn: 1 + its index among the document's numberings, 0 for none

    bool operator==(const RtfParaFormat &other) const;
    bool operator!=(const RtfParaFormat &other) const { return !(*this == other); }
};

struct RtfFont
{
    QString family;
    QFont::StyleHint hint = QFont::AnyStyle;
    int codePage = 0; // 0: the document's code page
    SymbolFont symbol = SymbolFont::None; // its bytes are glyph codes, not characters
};

// The tables a document declares before its text.
struct RtfTables
{
    static constexpr int kMaxFonts = 16384;
    static constexpr int kMaxColours = 16384;

    QHash<int, RtfFont> fonts;
    std::vector<QColor> colours; // an invalid colour is "automatic"
    int defaultFont = 0;
    int codePage = 1252; // \ansicpg, \mac, \pc, \pca

    const RtfFont *Font(int index) const;
    const RtfFont *FontNamed(const QString &family) const;
    QColor Colour(int index) const;
};

// 1440 twips are an inch; documents are laid out at 96 pixels per inch.
inline qreal TwipsToDocumentPixels(int twips)
{
    return twips / 15.0;
}
