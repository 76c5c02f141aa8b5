#pragma once

#include "notes/rtf/document/tables/rtftablewords.h"

#include <QByteArrayView>

// What a control word does to this reader: its handler group, and a value
// that says what exactly within the group (\froman is a FontFamily word whose
// value is QFont::Serif, \pc a CodePage word whose value is 437). Words not
// listed are ignored, as RTF asks of readers, unless \* marks them as a
// destination to skip.
//
// Adding a word is one line in the table of rtfcontrolwords.cpp; adding a
// kind of word is a group here, its value's enum below, and one case in the
// switch of its kind's handler (or in a destination reader's Word()); a character
// attribute also takes a line in KESTRUM_RTF_CHAR_ATTRIBUTES (rtfformat.h).
// notes/README.md has the recipes.
enum class RtfWordGroup : quint8 {
    Unknown,
    // destinations
    Destination, // the group becomes the destination of the value (an RtfDestination)
    TextDestination, // \field, \fldrslt, \shp...: the group's text is read as the text around it
    UnicodeAlternative, // \upr: text for old readers, then \ud with the Unicode text
    UnicodeText, // \ud
    Field, // \field: shows its result, or a SYMBOL field's character
    NestedTableProperties, // \nesttableprops: a nested row's definition; writers put cell text in it too
    // document
    CodePage, // \ansi, \mac, \pc, \pca: value is the code page; \ansicpg has 0 and a parameter
    DefaultFont, // \deff
    DefaultTab, // \deftab: the distance between default tab stops
    UnicodeSkip, // \uc
    Unicode, // \u
    // font and colour tables
    Font, // \f: starts an entry in the font table, picks the font in text
    FontFamily, // value: QFont::StyleHint
    FontCharset, // \fcharset
    FontCodePage, // \cpg
    ColourComponent, // value: RtfColourComponent
    // character format
    CharReset, // \plain
    CharToggle, // value: RtfCharToggle
    Underline, // value: RtfCharFormat::Underline
    Script, // value: RtfCharFormat::Script
    Caps, // value: RtfCharFormat::Caps
    CharNumber, // value: RtfCharNumber
    // paragraph format
    ParaReset, // \pard
    Align, // value: RtfParaFormat::Align
    ParaDirection, // \ltrpar 0, \rtlpar 1
    ParaLength, // value: RtfParaLength
    LineMultiple, // \slmult
    ParaShading, // value: RtfShadingWord
    ParaBorder, // value: RtfParaBorder; the border's style and width follow as table words
    TabStop, // value: RtfTabWord; a stop's kind and leader come before its \tx
    // text
    ParagraphEnd, // \par, \sect, \page, \column
    Character, // value: the character (\tab, \line, \emdash...)
    // tables
    Table, // value: RtfTableWord
    // footnotes and endnotes
    NoteMark, // \chftn: the automatic number of the note that follows
    EndnoteFlag, // \ftnalt: the note is an endnote
    NoteNumbering, // \ftnnar, \aftnnrlc...: value is RtfNoteNumbering
    NoteStart, // \ftnstart, \aftnstart: value is RtfNoteKind
    // pictures
    PictureFormat, // value: the PictureType, or kUnreadablePicture
    PictureSize, // value: RtfPictureSize
    // styles
    ParagraphStyle, // \s
    CharacterStyle, // \cs
    OtherStyle, // \ds, \ts: section and table styles
    StyleBasedOn, // \sbasedon
    WordStyleInfo, // \spriority, \sqformat, \slink...: what Word alone keeps of a style
    // lists
    ListParagraph, // value: RtfListParagraphWord
    ListTable, // value: RtfListWord, a word inside the list tables
    ListTablePart, // value: RtfListWord, a word that opens a part of the list tables
    ParaNumbering, // value: RtfParaNumberingWord, inside \pn
    ParaNumberingFormat, // \pndec, \pnucrm...: value is the \levelnfc number of the format
    ParaNumberingText, // \pntxtb, \pntxta: value 0 before the number, 1 after
    // font table
    FontAlternative, // \falt
    PictureRole, // \shppict, \shprslt: value is RtfPictureRole; the group's text reads on
    ShapeProperty, // \sp, \sn, \sv: value is RtfShapeWord; skipped outside a shape
};

// The value of \fldrslt among the TextDestination words: it ends its field
// where the field has no group of its own.
constexpr int kFieldResultWord = 1;

enum class RtfColourComponent : quint8 { Red, Green, Blue };
// \ab and \ai: bold and italic of complex-script text; \rtlch and \ltrch
// start a right-to-left or left-to-right run, which \afs, \ab, \ai follow.
enum class RtfCharToggle : quint8 {
    Bold,
    Italic,
    Strike,
    Shadow,
    Hidden,
    ComplexBold,
    ComplexItalic,
    RightToLeft,
    LeftToRight
};
enum class RtfCharNumber : quint8 {
    FontSize,
    ComplexFontSize, // \afs
    Raise,
    Lower,
    Foreground,
    Background,
    SpacingQuarterPoints,
    SpacingTwips
};
enum class RtfParaLength : quint8 {
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    AutoSpaceBefore, // \sbauto: a toggle
    AutoSpaceAfter, // \saauto
    ContextualSpace, // \contextualspace: a toggle
    // A positioned frame's (RtfParaFrame)
    FrameWidth, // \absw
    FrameGap, // \dxfrtext, \dfrmtxtx
    FrameLeft, // \posxl, \posxi
    FrameRight, // \posxr, \posxo
    FrameCentre, // \posxc
    FrameAt, // \posx
    FrameNoWrap // \nowrap
};
enum class RtfTabWord : quint8 {
    Position, // \tx
    Bar, // \tb: a vertical bar, not a stop
    Center,
    Right,
    Decimal,
    Dots,
    MiddleDots,
    Hyphens,
    Underline,
    ThickLine,
    Equals
};
enum class RtfShadingWord : quint8 { Background, Pattern, Percent };
// How the automatic marks of footnotes or of endnotes are numbered
// (\ftnnar, \aftnnrlc, ...).
enum class RtfNoteStyle : quint8 {
    Arabic, // 1, 2, 3
    AlphaLower, // a ... z, aa, bb
    AlphaUpper,
    RomanLower, // i, ii, iii
    RomanUpper,
    Chicago, // *, †, ‡, §, **, ††
    Circled, // ①, ②, ③
    FullWidth, // １, ２, ３
    CjkNumerals, // 一, 二, 三, 十一
    Chosung, // ㄱ, ㄴ, ㄷ
    Ganada, // 가, 나, 다
    HeavenlyStems, // 甲, 乙, 丙
    EarthlyBranches, // 子, 丑, 寅
    SexagenaryCycle, // 甲子, 乙丑, 丙寅
};
enum class RtfNoteKind : quint8 { Footnote, Endnote };
// Number formats by their \levelnfc number; \pndec and its kin use the same.
namespace RtfListFormat {
constexpr int kDecimal = 0;
constexpr int kUpperRoman = 1;
constexpr int kLowerRoman = 2;
constexpr int kUpperLetter = 3;
constexpr int kLowerLetter = 4;
constexpr int kOrdinal = 5; // 1st, 2nd
constexpr int kCardinalText = 6; // One, Two
constexpr int kOrdinalText = 7; // First, Second
constexpr int kLeadingZero = 22; // 01, 02
constexpr int kBullet = 23;
constexpr int kNone = 255;
} // namespace RtfListFormat
// A note kind (low byte: RtfNoteKind) and style (next byte: RtfNoteStyle).
constexpr int RtfNoteNumbering(int kind, int style)
{
    return kind | style << 8;
}
// A picture format no decoder here reads (\pmmetafile, \macpict).
constexpr int kUnreadablePicture = -1;
// The edges come last, in the order of RtfShapePlacement::edges.
enum class RtfShapeWord : quint8 { Property, Name, Value, Wrap, WrapSide, Left, Top, Right, Bottom };
enum class RtfPictureSize : quint8 {
    Width,
    Height,
    GoalWidth,
    GoalHeight,
    ScaleX,
    ScaleY,
    BitsPerPixel,
    Planes,
    WidthBytes,
    CropLeft,
    CropTop,
    CropRight,
    CropBottom
};
enum class RtfListParagraphWord : quint8 { Override, Level };
enum class RtfListWord : quint8 {
    // parts
    List,
    Level,
    LevelText,
    LevelNumbers,
    Override,
    OverrideLevel,
    // words
    ListId,
    Simple,
    NumberFormat,
    StartAt,
    Follow,
    NoRestart,
    RestartAfter,
    Legal,
    OverrideStartAt,
    Justify, // \leveljc, \leveljcn: 0 left, 1 centred, 2 right
};
enum class RtfParaNumberingWord : quint8 {
    Level, // \pnlvlN
    Bullet,
    Body,
    Continue,
    Start,
    Font,
};

struct RtfWordInfo
{
    RtfWordGroup group = RtfWordGroup::Unknown;
    int value = 0;

    // The value as the enum its group uses.
    template <class Enum>
    Enum As() const
    {
        return static_cast<Enum>(value);
    }
};

// A toggle like \b is on without a parameter and off with \b0.
inline bool RtfToggleOn(int value, bool hasValue)
{
    return !hasValue || value != 0;
}

RtfWordInfo LookupControlWord(QByteArrayView name);

// What a word does to the shape of the document the reader builds: ends a
// paragraph (\par, \sect, \page, \column), a table cell (\cell,
// \nestcell), a row (\row, \nestrow), or breaks a line (\line). Cells and
// rows end their paragraph as well.
enum class RtfBreak : quint8 { None, Line, Paragraph, Cell, Row };
RtfBreak BreakOf(const RtfWordInfo &word);

// What a group's words do to the formats of the text: set a character or a
// paragraph attribute, reset either, pick a style or a list, or nothing. The
// interpreter, the style sheet and a list item's label all sort words by
// this one answer, so they cannot disagree about a word (such as \cbpat,
// paragraph shading, which a style sheet once dropped). It is a switch
// over every group, without `default:`, so a new group must be sorted here
// for the build (-Wswitch, an error in the dev and CI builds) to pass.
enum class RtfFormatRole : quint8 {
    None,
    CharAttribute, // \b, \ul, \fs, \cf ...
    CharReset, // \plain
    Font, // \f, in text
    ParaAttribute, // \qc, \li, \sl, \slmult, \cbpat, \tx ...
    ParaReset, // \pard
    Style, // \s, \cs
    List, // \ls, \ilvl
};
RtfFormatRole FormatRoleOf(RtfWordGroup group);

// True for the words that start a destination, the only ones \* may precede
// without the group being skipped.
bool IsDestination(RtfWordGroup group);
