#pragma once

#include "notes/encoding/symbolfont.h"
#include "notes/rtf/document/tabmarks.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <vector>

// The character attributes, one line each: its type, name and value where
// the file sets none; how a character style adds it to the text's own
// formatting (Set: the style's value where the style sets one; Either: on
// where either has it on); and the function that gives it to a Qt format
// (RtfCharFormats). This list makes the struct below, its equality
// and hash, the style sheet's merge and the sink's formats, so an attribute
// cannot be forgotten in one of them. Adding one: a line here, its Apply
// function in rtfcharformats.cpp, its word in the reader's word table with
// a case in RtfFormatWords::HandleCharWord, and a test row.
#define KESTRUM_RTF_CHAR_ATTRIBUTES(X)                                                                       \
    X(int, font, -1, Set, ApplyFont) /* font table index; -1: the document's default font */                 \
    X(int, halfPoints, 24, Set, ApplySize) /* RTF's default size is 12 pt */                                 \
    X(int, foreground, -1, Set, ApplyForeground) /* colour table index; -1 is the automatic colour */        \
    X(int, background, -1, Set, ApplyBackground)                                                             \
    X(int, raiseHalfPoints, 0, Set, ApplyRaise)                                                              \
    X(bool, bold, false, Either, ApplyBold)                                                                  \
    X(bool, italic, false, Either, ApplyItalic)                                                              \
    X(bool, strike, false, Either, ApplyStrike)                                                              \
    X(bool, shadow, false, Either, ApplyShadow)                                                              \
    X(bool, hidden, false, Either, ApplyHidden) /* hidden text is left out before it is built */             \
    X(Underline, underline, Underline::None, Set, ApplyUnderline)                                            \
    X(Script, script, Script::Normal, Set, ApplyScript)                                                      \
    X(Caps, caps, Caps::Normal, Set, ApplyCaps)                                                              \
    X(int, spacingTwips, 0, Set, ApplySpacing) /* \expndtw: room added after each character */               \
    /* Complex-script text (Hebrew, Arabic...) takes these where the file gives them (\afs, \ab, \ai         \
       after \rtlch), else the ones above; the sink sets it apart (see ComplexScriptFormat). */              \
    X(bool, rightToLeftRun, false, Set, ApplyNothing) /* \rtlch, until \ltrch */                             \
    X(int, complexHalfPoints, 0, Set, ApplyNothing) /* 0: not given */                                       \
    X(qint8, complexBold, -1, Set, ApplyNothing) /* -1: not given, else 0 or 1 */                            \
    X(qint8, complexItalic, -1, Set, ApplyNothing)

// Character properties as RTF states them: indexes into the font and colour
// tables rather than resolved values, so comparing two runs is cheap.
struct RtfCharFormat
{
    enum class Underline : quint8 { None, Single, Double, Dotted, Dashed, DashDot, DashDotDot, Wave };
    enum class Script : quint8 { Normal, Super, Sub };
    enum class Caps : quint8 { Normal, All, Small };

#define KESTRUM_RTF_DECLARE(type, name, initial, merge, apply) type name = initial;
    KESTRUM_RTF_CHAR_ATTRIBUTES(KESTRUM_RTF_DECLARE)
#undef KESTRUM_RTF_DECLARE

    // The text's own formatting `*this` with a character style's added.
    void AddStyle(const RtfCharFormat &style);

    bool operator==(const RtfCharFormat &other) const;
    bool operator!=(const RtfCharFormat &other) const
    {
        return !(*this == other);
    }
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

// One side of a cell's or a paragraph's frame as the file draws it; lengths
// in twips.
struct RtfBorder
{
    // Shadow: a shadowed box, drawn with single lines; paragraphs framed
    // so stand apart from those in a plain box.
    enum class Style : quint8 { None, Single, Thick, Double, Dotted, Dashed, Shadow };
    Style style = Style::None;
    int width = 0; // 0: the thinnest line a writer draws
    int colour = -1; // colour table index; -1 is the automatic colour
    int space = 0; // \brsp: between a paragraph's border and its text
    bool given = false; // the file names this border, if only to say it has none

    bool operator==(const RtfBorder &other) const
    {
        return style == other.style && width == other.width && colour == other.colour && space == other.space
            && given == other.given;
    }
};

enum class RtfSide : quint8 { Top, Left, Bottom, Right };

// A paragraph's borders: its four sides (in RtfSide's order), and the line
// between paragraphs that share them (\brdrbtw). \box picks all four sides.
enum class RtfParaBorder : quint8 { Top, Left, Bottom, Right, Between, Box };
using RtfParaBorders = std::array<RtfBorder, 5>;

// A tab stop: where text after a tab goes, measured (as in the file) from the
// paragraph's left edge before its indents, and what fills the space the
// tab takes.
struct RtfTabStop
{
    enum class Kind : quint8 { Left, Center, Right, Decimal };
    int position = 0; // twips
    Kind kind = Kind::Left;
    TabLeader leader = TabLeader::None;

    bool operator==(const RtfTabStop &other) const
    {
        return position == other.position && kind == other.kind && leader == other.leader;
    }
};

// Paragraph properties, lengths in twips.
// The frame a positioned paragraph stands in (\absw, \posxl...): paragraphs
// of one frame one below another, beside which the text wraps.
struct RtfParaFrame
{
    enum class Side : quint8 { None, Left, Right, Centre, At };
    int width = 0; // \absw, twips; 0: as wide as the text, nothing beside it
    Side side = Side::None;
    int x = 0; // \posx, from the text's left edge
    int gap = 0; // \dxfrtext, \dfrmtxtx: to the text beside it
    bool noWrap = false; // \nowrap: no text beside it

    bool operator==(const RtfParaFrame &other) const
    {
        return width == other.width && side == other.side && x == other.x && gap == other.gap
            && noWrap == other.noWrap;
    }
    bool operator!=(const RtfParaFrame &other) const { return !(*this == other); }
};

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
    // \sbauto, \saauto: the space word processors put around paragraphs of
    // web pages (14 pt), in place of \sb and \sa.
    bool autoSpaceBefore = false;
    bool autoSpaceAfter = false;
    // \contextualspace: no space between this paragraph and one of its own
    // style before or after it.
    bool contextualSpace = false;
    QList<RtfTabStop> tabs; // in the order given
    QList<int> bars; // \tb: vertical bars through the paragraph, in twips from its edge
    bool inTable = false;
    int nestLevel = 1; // \itap: of tables nested in cells, the one the paragraph is in
    Align align = Align::Left;
    RtfShading shading;
    RtfParaBorders borders {}; // by RtfParaBorder
    bool rightToLeft = false; // \rtlpar: lines run from the right edge; \ql and \qr stay left and right
    // What the paragraph belongs to rather than how it is laid out; equality
    // leaves these out, since they never change the block's format.
    int style = 0; // \s: the paragraph style
    int list = 0; // \ls: the list override, 0 for none
    int listLevel = 0; // \ilvl
    int oldNumbering = 0; // \pn: 1 + its index among the document's numberings, 0 for none
    RtfParaFrame frame; // the positioned frame it stands in, if any

    bool operator==(const RtfParaFormat &other) const;
    bool operator!=(const RtfParaFormat &other) const { return !(*this == other); }

    // A style's format for a paragraph that names it, with the space around
    // the paragraph and its indents as `stated` has them: a paragraph states
    // those itself, and LibreOffice takes them from nowhere else.
    RtfParaFormat WithStatedSpacing(const RtfParaFormat &stated) const;
};

struct RtfFont
{
    QString family;
    // The font's class (\froman, \fswiss...), given to Qt only when neither
    // the family nor a substitute the system knows for it is there: a hint
    // makes Qt pass over fontconfig's metric-compatible substitutes (Nimbus
    // Roman for Times New Roman) for a generic family of that class.
    QFont::StyleHint hint = QFont::AnyStyle;
    int codePage = 0; // 0: the document's code page
    SymbolFont symbol = SymbolFont::None; // its bytes are glyph codes, not characters
    // A face made to the family's metrics, which draws it where the system
    // lacks it (Liberation Serif for Times); empty for none.
    QString metricFamily;
};

// The tables a document declares before its text.
struct RtfTables
{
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
