#pragma once

#include <QByteArrayView>

// What a control word means to this reader. Words not listed are ignored,
// as RTF asks of readers, unless \* marks them as a destination to skip.
enum class RtfWord : quint8 {
    Unknown,
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCodePage,
    DefaultFont,
    UnicodeSkip,
    Unicode,
    // destinations
    FontTable,
    ColourTable,
    Picture,
    SkipDestination,
    KeepDestination,
    AlternateText,
    UnicodeText,
    ListText,
    // font and colour tables
    Font,
    FontCharset,
    FontCodePage,
    FamilyNil,
    FamilyRoman,
    FamilySwiss,
    FamilyModern,
    FamilyScript,
    FamilyDecor,
    FamilyTech,
    Red,
    Green,
    Blue,
    // characters
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineDotted,
    UnderlineDashed,
    UnderlineDashDot,
    UnderlineDashDotDot,
    UnderlineWave,
    UnderlineNone,
    Strike,
    Hidden,
    Sub,
    Super,
    NoSuperSub,
    Up,
    Down,
    FontSize,
    Foreground,
    Background,
    Caps,
    SmallCaps,
    // paragraphs
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    InTable,
    TableLevel,
    // breaks and tables
    Par,
    Line,
    Tab,
    Cell,
    NestedCell,
    Row,
    RowDefaults,
    CellBoundary,
    // characters written as words (\emdash, \bullet...)
    Character,
    // pictures
    PngBlip,
    JpegBlip,
    OtherBlip,
    PictureWidth,
    PictureHeight,
    PictureGoalWidth,
    PictureGoalHeight,
    PictureScaleX,
    PictureScaleY,
};

struct RtfWordInfo
{
    RtfWord word = RtfWord::Unknown;
    char16_t character = 0; // for RtfWord::Character
};

RtfWordInfo LookupControlWord(QByteArrayView name);

// True for the words that start a destination, the only ones \* may precede
// without the group being skipped.
bool IsDestination(RtfWord word);
