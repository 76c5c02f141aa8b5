#include "notes/rtf/reader/rtfcontrolwords.h"

#include "notes/encoding/codepage.h"
#include "notes/pictures/picturedecoder.h"
#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/rtfgroupstate.h"

#include <QChar>
#include <QFont>

#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using G = RtfWordGroup;
using Align = RtfParaFormat::Align;
using Caps = RtfCharFormat::Caps;
using Script = RtfCharFormat::Script;
using Underline = RtfCharFormat::Underline;

struct Entry
{
    std::string_view name;
    RtfWordInfo info;
};

template <class Enum>
constexpr RtfWordInfo V(RtfWordGroup group, Enum value)
{
    return {group, int(value)};
}

constexpr RtfWordInfo C(char16_t character)
{
    return {G::Character, character};
}

constexpr RtfWordInfo D(RtfDestination destination)
{
    return V(G::Destination, destination);
}

constexpr RtfWordInfo N(RtfNoteKind kind)
{
    return V(G::NoteStart, kind);
}

// Each numbering style's name after \ftnn, \aftnn, and the section's \sftnn,
// \saftnn.
struct NoteStyleName
{
    std::string_view suffix;
    RtfNoteStyle style;
};

constexpr NoteStyleName kNoteStyles[] = {
    {"ar", RtfNoteStyle::Arabic},
    {"alc", RtfNoteStyle::AlphaLower},
    {"auc", RtfNoteStyle::AlphaUpper},
    {"rlc", RtfNoteStyle::RomanLower},
    {"ruc", RtfNoteStyle::RomanUpper},
    {"chi", RtfNoteStyle::Chicago},
    {"cnum", RtfNoteStyle::Circled},
    {"dbar", RtfNoteStyle::FullWidth},
    {"dbnum", RtfNoteStyle::CjkNumerals},
    {"dbnumd", RtfNoteStyle::CjkNumerals},
    {"dbnumt", RtfNoteStyle::CjkNumerals},
    {"dbnumk", RtfNoteStyle::CjkNumerals},
    {"gbnum", RtfNoteStyle::CjkNumerals},
    {"gbnumd", RtfNoteStyle::CjkNumerals},
    {"gbnuml", RtfNoteStyle::CjkNumerals},
    {"gbnumk", RtfNoteStyle::CjkNumerals},
    {"chosung", RtfNoteStyle::Chosung},
    {"ganada", RtfNoteStyle::Ganada},
    {"zodiac", RtfNoteStyle::HeavenlyStems},
    {"zodiacl", RtfNoteStyle::EarthlyBranches},
    {"zodiacd", RtfNoteStyle::SexagenaryCycle},
};

// Destinations that carry nothing shown in the body of the document.
constexpr std::string_view kSkippedDestinations[] = {
    "aftncn",   "aftnsep",     "aftnsepc",  "annotation",    "atnauthor",
    "atndate",  "atnid",       "atnparent", "atnref",        "atntime",
    "author",   "bkmkend",     "bkmkstart", "buptim",        "colorschememapping",
    "comment",  "company",     "creatim",   "datafield",     "datastore",
    "defchp",   "defpap",      "docvar",    "doccomm",       "fchars",
    "filetbl",  "fontemb",     "fontfile",  "footer",        "footerf",
    "footerl",  "footerr",     "formfield", "ftncn",         "ftnsep",
    "ftnsepc",  "generator",   "header",    "headerf",       "headerl",
    "headerr",  "hlinkbase",   "info",      "keywords",      "latentstyles",
    "lchars",   "listpicture", "mmathPr",   "nonesttables",  "objclass",
    "objdata",  "objname",     "operator",  "panose",        "passwordhash",
    "pgdsctbl", "picprop",     "blipuid",   "pnseclvl",      "printim",
    "private",  "protusertbl", "revtbl",    "revtim",        "rsidtbl",
    "rxe",      "subject",     "tc",        "template",      "themedata",
    "title",    "txe",         "userprops", "wgrffmtfilter", "xe",
    "xmlnstbl", "xmlopen",     "xmlclose",
};

// Destinations whose text is part of the document: their group reads on
// as the text around it.
constexpr std::string_view kKeptDestinations[] = {
    "fldrslt",
    "object",
    "result",
    "shp",
};

constexpr Entry kWords[] = {
    {"ansi", {G::CodePage, CodePage::kWestern}},
    {"mac", {G::CodePage, 10000}},
    {"pc", {G::CodePage, 437}},
    {"pca", {G::CodePage, 850}},
    {"ansicpg", {G::CodePage, 0}},
    {"deff", {G::DefaultFont}},
    {"deftab", {G::DefaultTab}},
    {"uc", {G::UnicodeSkip}},
    {"u", {G::Unicode}},
    {"fonttbl", D(RtfDestination::FontTable)},
    {"footnote", D(RtfDestination::Note)},
    {"fldinst", D(RtfDestination::FieldInstruction)},
    {"field", {G::Field}},
    {"fldrslt", {G::TextDestination, kFieldResultWord}},
    {"nesttableprops", {G::NestedTableProperties}},
    {"colortbl", D(RtfDestination::ColourTable)},
    {"pict", D(RtfDestination::Picture)},
    {"upr", {G::UnicodeAlternative}},
    {"listtext", D(RtfDestination::ListText)},
    {"pntext", D(RtfDestination::ListText)},
    {"ud", {G::UnicodeText}},
    {"f", {G::Font}},
    {"fcharset", {G::FontCharset}},
    {"cpg", {G::FontCodePage}},
    {"fnil", V(G::FontFamily, QFont::AnyStyle)},
    {"froman", V(G::FontFamily, QFont::Serif)},
    {"fswiss", V(G::FontFamily, QFont::SansSerif)},
    {"fmodern", V(G::FontFamily, QFont::TypeWriter)},
    {"fscript", V(G::FontFamily, QFont::Cursive)},
    {"fdecor", V(G::FontFamily, QFont::Decorative)},
    {"ftech", V(G::FontFamily, QFont::AnyStyle)},
    {"red", V(G::ColourComponent, RtfColourComponent::Red)},
    {"green", V(G::ColourComponent, RtfColourComponent::Green)},
    {"blue", V(G::ColourComponent, RtfColourComponent::Blue)},
    {"plain", {G::CharReset}},
    {"b", V(G::CharToggle, RtfCharToggle::Bold)},
    {"i", V(G::CharToggle, RtfCharToggle::Italic)},
    {"ul", V(G::Underline, Underline::Single)},
    {"ulw", V(G::Underline, Underline::Single)},
    {"uldb", V(G::Underline, Underline::Double)},
    {"ulth", V(G::Underline, Underline::Single)},
    {"uld", V(G::Underline, Underline::Dotted)},
    {"ulthd", V(G::Underline, Underline::Dotted)},
    {"uldash", V(G::Underline, Underline::Dashed)},
    {"ulthdash", V(G::Underline, Underline::Dashed)},
    {"ulldash", V(G::Underline, Underline::Dashed)},
    {"ulthldash", V(G::Underline, Underline::Dashed)},
    {"uldashd", V(G::Underline, Underline::DashDot)},
    {"ulthdashd", V(G::Underline, Underline::DashDot)},
    {"uldashdd", V(G::Underline, Underline::DashDotDot)},
    {"ulthdashdd", V(G::Underline, Underline::DashDotDot)},
    {"ulwave", V(G::Underline, Underline::Wave)},
    {"ulhwave", V(G::Underline, Underline::Wave)},
    {"ululdbwave", V(G::Underline, Underline::Wave)},
    {"ulnone", V(G::Underline, Underline::None)},
    {"shad", V(G::CharToggle, RtfCharToggle::Shadow)},
    {"strike", V(G::CharToggle, RtfCharToggle::Strike)},
    {"striked", V(G::CharToggle, RtfCharToggle::Strike)},
    {"v", V(G::CharToggle, RtfCharToggle::Hidden)},
    {"sub", V(G::Script, Script::Sub)},
    {"super", V(G::Script, Script::Super)},
    {"nosupersub", V(G::Script, Script::Normal)},
    {"up", V(G::CharNumber, RtfCharNumber::Raise)},
    {"dn", V(G::CharNumber, RtfCharNumber::Lower)},
    {"fs", V(G::CharNumber, RtfCharNumber::FontSize)},
    {"afs", V(G::CharNumber, RtfCharNumber::ComplexFontSize)},
    {"ab", V(G::CharToggle, RtfCharToggle::ComplexBold)},
    {"ai", V(G::CharToggle, RtfCharToggle::ComplexItalic)},
    {"rtlch", V(G::CharToggle, RtfCharToggle::RightToLeft)},
    {"ltrch", V(G::CharToggle, RtfCharToggle::LeftToRight)},
    {"rtlpar", {G::ParaDirection, 1}},
    {"ltrpar", {G::ParaDirection, 0}},
    {"expnd", V(G::CharNumber, RtfCharNumber::SpacingQuarterPoints)},
    {"expndtw", V(G::CharNumber, RtfCharNumber::SpacingTwips)},
    {"cf", V(G::CharNumber, RtfCharNumber::Foreground)},
    {"cb", V(G::CharNumber, RtfCharNumber::Background)},
    {"highlight", V(G::CharNumber, RtfCharNumber::Background)},
    {"chcbpat", V(G::CharNumber, RtfCharNumber::Background)},
    {"caps", V(G::Caps, Caps::All)},
    {"scaps", V(G::Caps, Caps::Small)},
    {"pard", {G::ParaReset}},
    {"ql", V(G::Align, Align::Left)},
    {"qc", V(G::Align, Align::Center)},
    {"qr", V(G::Align, Align::Right)},
    {"qj", V(G::Align, Align::Justify)},
    {"qd", V(G::Align, Align::Justify)},
    {"li", V(G::ParaLength, RtfParaLength::LeftIndent)},
    {"lin", V(G::ParaLength, RtfParaLength::LeftIndent)},
    {"ri", V(G::ParaLength, RtfParaLength::RightIndent)},
    {"rin", V(G::ParaLength, RtfParaLength::RightIndent)},
    {"fi", V(G::ParaLength, RtfParaLength::FirstIndent)},
    {"sb", V(G::ParaLength, RtfParaLength::SpaceBefore)},
    {"sa", V(G::ParaLength, RtfParaLength::SpaceAfter)},
    {"sl", V(G::ParaLength, RtfParaLength::LineSpacing)},
    {"sbauto", V(G::ParaLength, RtfParaLength::AutoSpaceBefore)},
    {"saauto", V(G::ParaLength, RtfParaLength::AutoSpaceAfter)},
    {"contextualspace", V(G::ParaLength, RtfParaLength::ContextualSpace)},
    {"absw", V(G::ParaLength, RtfParaLength::FrameWidth)},
    {"dxfrtext", V(G::ParaLength, RtfParaLength::FrameGap)},
    {"dfrmtxtx", V(G::ParaLength, RtfParaLength::FrameGap)},
    {"posxl", V(G::ParaLength, RtfParaLength::FrameLeft)},
    {"posxi", V(G::ParaLength, RtfParaLength::FrameLeft)},
    {"posxr", V(G::ParaLength, RtfParaLength::FrameRight)},
    {"posxo", V(G::ParaLength, RtfParaLength::FrameRight)},
    {"posxc", V(G::ParaLength, RtfParaLength::FrameCentre)},
    {"posx", V(G::ParaLength, RtfParaLength::FrameAt)},
    {"nowrap", V(G::ParaLength, RtfParaLength::FrameNoWrap)},
    {"tx", V(G::TabStop, RtfTabWord::Position)},
    {"tb", V(G::TabStop, RtfTabWord::Bar)},
    {"tqc", V(G::TabStop, RtfTabWord::Center)},
    {"tqr", V(G::TabStop, RtfTabWord::Right)},
    {"tqdec", V(G::TabStop, RtfTabWord::Decimal)},
    {"tldot", V(G::TabStop, RtfTabWord::Dots)},
    {"tlmdot", V(G::TabStop, RtfTabWord::MiddleDots)},
    {"tlhyph", V(G::TabStop, RtfTabWord::Hyphens)},
    {"tlul", V(G::TabStop, RtfTabWord::Underline)},
    {"tlth", V(G::TabStop, RtfTabWord::ThickLine)},
    {"tleq", V(G::TabStop, RtfTabWord::Equals)},
    {"slmult", {G::LineMultiple}},
    {"intbl", V(G::Table, RtfTableWord::InTable)},
    {"itap", V(G::Table, RtfTableWord::Level)},
    {"par", {G::ParagraphEnd}},
    {"sect", {G::ParagraphEnd}},
    {"page", {G::ParagraphEnd}},
    {"column", {G::ParagraphEnd}},
    {"line", C(QChar::LineSeparator)},
    {"lbr", C(QChar::LineSeparator)},
    {"tab", C(u'\t')},
    {"cell", V(G::Table, RtfTableWord::Cell)},
    {"nestcell", V(G::Table, RtfTableWord::NestedCell)},
    {"row", V(G::Table, RtfTableWord::Row)},
    {"nestrow", V(G::Table, RtfTableWord::NestedRow)},
    {"trowd", V(G::Table, RtfTableWord::RowDefaults)},
    {"cellx", V(G::Table, RtfTableWord::CellBoundary)},
    {"trleft", V(G::Table, RtfTableWord::RowLeft)},
    {"trgaph", V(G::Table, RtfTableWord::RowGap)},
    {"trrh", V(G::Table, RtfTableWord::RowHeight)},
    {"trql", V(G::Table, RtfTableWord::RowAlignLeft)},
    {"trqc", V(G::Table, RtfTableWord::RowAlignCenter)},
    {"trqr", V(G::Table, RtfTableWord::RowAlignRight)},
    {"trbrdrt", V(G::Table, RtfTableWord::RowBorderTop)},
    {"trbrdrl", V(G::Table, RtfTableWord::RowBorderLeft)},
    {"trbrdrb", V(G::Table, RtfTableWord::RowBorderBottom)},
    {"trbrdrr", V(G::Table, RtfTableWord::RowBorderRight)},
    {"trbrdrh", V(G::Table, RtfTableWord::RowBorderHorizontal)},
    {"trbrdrv", V(G::Table, RtfTableWord::RowBorderVertical)},
    {"clbrdrt", V(G::Table, RtfTableWord::CellBorderTop)},
    {"clbrdrl", V(G::Table, RtfTableWord::CellBorderLeft)},
    {"clbrdrb", V(G::Table, RtfTableWord::CellBorderBottom)},
    {"clbrdrr", V(G::Table, RtfTableWord::CellBorderRight)},
    {"brdrt", V(G::ParaBorder, RtfParaBorder::Top)},
    {"brdrl", V(G::ParaBorder, RtfParaBorder::Left)},
    {"brdrb", V(G::ParaBorder, RtfParaBorder::Bottom)},
    {"brdrr", V(G::ParaBorder, RtfParaBorder::Right)},
    {"brdrbtw", V(G::ParaBorder, RtfParaBorder::Between)},
    {"brdrbar", V(G::Table, RtfTableWord::OtherBorder)},
    {"box", V(G::ParaBorder, RtfParaBorder::Box)},
    {"chbrdr", V(G::Table, RtfTableWord::OtherBorder)},
    {"pgbrdrt", V(G::Table, RtfTableWord::OtherBorder)},
    {"pgbrdrl", V(G::Table, RtfTableWord::OtherBorder)},
    {"pgbrdrb", V(G::Table, RtfTableWord::OtherBorder)},
    {"pgbrdrr", V(G::Table, RtfTableWord::OtherBorder)},
    {"brdrs", V(G::Table, RtfTableWord::BorderSingle)},
    {"brdrhair", V(G::Table, RtfTableWord::BorderSingle)},
    {"brdrsh", V(G::Table, RtfTableWord::BorderShadow)},
    {"brdrth", V(G::Table, RtfTableWord::BorderThick)},
    {"brdrdb", V(G::Table, RtfTableWord::BorderDouble)},
    {"brdrtriple", V(G::Table, RtfTableWord::BorderDouble)},
    {"brdrdot", V(G::Table, RtfTableWord::BorderDotted)},
    {"brdrdash", V(G::Table, RtfTableWord::BorderDashed)},
    {"brdrdashsm", V(G::Table, RtfTableWord::BorderDashed)},
    {"brdrdashd", V(G::Table, RtfTableWord::BorderDashed)},
    {"brdrdashdd", V(G::Table, RtfTableWord::BorderDashed)},
    {"brdrnone", V(G::Table, RtfTableWord::BorderNone)},
    {"brdrnil", V(G::Table, RtfTableWord::BorderNone)},
    {"brdrtbl", V(G::Table, RtfTableWord::BorderNone)},
    {"brdrw", V(G::Table, RtfTableWord::BorderWidth)},
    {"brdrcf", V(G::Table, RtfTableWord::BorderColour)},
    {"brsp", V(G::Table, RtfTableWord::BorderSpace)},
    {"clmgf", V(G::Table, RtfTableWord::CellMergeFirst)},
    {"clmrg", V(G::Table, RtfTableWord::CellMerge)},
    {"clvmgf", V(G::Table, RtfTableWord::CellVerticalMergeFirst)},
    {"clvmrg", V(G::Table, RtfTableWord::CellVerticalMerge)},
    {"clcbpat", V(G::Table, RtfTableWord::CellBackground)},
    {"clcfpat", V(G::Table, RtfTableWord::CellPattern)},
    {"clshdng", V(G::Table, RtfTableWord::CellShading)},
    {"clvertalt", V(G::Table, RtfTableWord::CellAlignTop)},
    {"clvertalc", V(G::Table, RtfTableWord::CellAlignCenter)},
    {"clvertalb", V(G::Table, RtfTableWord::CellAlignBottom)},
    {"cltxlrtb", V(G::Table, RtfTableWord::CellTextAcross)},
    {"cltxtbrl", V(G::Table, RtfTableWord::CellTextDownward)},
    {"cltxbtlr", V(G::Table, RtfTableWord::CellTextUpward)},
    {"cltxlrtbv", V(G::Table, RtfTableWord::CellTextAcross)},
    {"cltxtbrlv", V(G::Table, RtfTableWord::CellTextDownward)},
    {"trpaddt", V(G::Table, RtfTableWord::RowPadTop)},
    {"trpaddl", V(G::Table, RtfTableWord::RowPadLeft)},
    {"trpaddb", V(G::Table, RtfTableWord::RowPadBottom)},
    {"trpaddr", V(G::Table, RtfTableWord::RowPadRight)},
    {"clpadt", V(G::Table, RtfTableWord::CellPadTop)},
    {"clpadl", V(G::Table, RtfTableWord::CellPadLeft)},
    {"clpadb", V(G::Table, RtfTableWord::CellPadBottom)},
    {"clpadr", V(G::Table, RtfTableWord::CellPadRight)},
    {"cbpat", V(G::ParaShading, RtfShadingWord::Background)},
    {"cfpat", V(G::ParaShading, RtfShadingWord::Pattern)},
    {"shading", V(G::ParaShading, RtfShadingWord::Percent)},
    {"emdash", C(0x2014)},
    {"endash", C(0x2013)},
    {"bullet", C(0x2022)},
    {"lquote", C(0x2018)},
    {"rquote", C(0x2019)},
    {"ldblquote", C(0x201C)},
    {"rdblquote", C(0x201D)},
    {"emspace", C(0x2003)},
    {"enspace", C(0x2002)},
    {"qmspace", C(0x2005)},
    {"zwj", C(0x200D)},
    {"zwnj", C(0x200C)},
    {"zwbo", C(0x200B)},
    {"zwnbo", C(0x2060)},
    {"ltrmark", C(0x200E)},
    {"rtlmark", C(0x200F)},
    {"chftn", {G::NoteMark}},
    {"ftnalt", {G::EndnoteFlag}},
    {"ftnstart", N(RtfNoteKind::Footnote)},
    {"sftnstart", N(RtfNoteKind::Footnote)},
    {"aftnstart", N(RtfNoteKind::Endnote)},
    {"saftnstart", N(RtfNoteKind::Endnote)},
    {"pngblip", V(G::PictureFormat, PictureType::Png)},
    {"jpegblip", V(G::PictureFormat, PictureType::Jpeg)},
    {"emfblip", V(G::PictureFormat, PictureType::Emf)},
    {"wmetafile", V(G::PictureFormat, PictureType::Wmf)},
    {"pmmetafile", {G::PictureFormat, kUnreadablePicture}},
    {"macpict", {G::PictureFormat, kUnreadablePicture}},
    {"dibitmap", V(G::PictureFormat, PictureType::Dib)},
    {"wbitmap", V(G::PictureFormat, PictureType::Wbitmap)},
    {"wbmbitspixel", V(G::PictureSize, RtfPictureSize::BitsPerPixel)},
    {"wbmplanes", V(G::PictureSize, RtfPictureSize::Planes)},
    {"wbmwidthbytes", V(G::PictureSize, RtfPictureSize::WidthBytes)},
    {"picw", V(G::PictureSize, RtfPictureSize::Width)},
    {"pich", V(G::PictureSize, RtfPictureSize::Height)},
    {"picwgoal", V(G::PictureSize, RtfPictureSize::GoalWidth)},
    {"pichgoal", V(G::PictureSize, RtfPictureSize::GoalHeight)},
    {"picscalex", V(G::PictureSize, RtfPictureSize::ScaleX)},
    {"piccropl", V(G::PictureSize, RtfPictureSize::CropLeft)},
    {"piccropt", V(G::PictureSize, RtfPictureSize::CropTop)},
    {"piccropr", V(G::PictureSize, RtfPictureSize::CropRight)},
    {"piccropb", V(G::PictureSize, RtfPictureSize::CropBottom)},
    {"picscaley", V(G::PictureSize, RtfPictureSize::ScaleY)},
    {"stylesheet", D(RtfDestination::StyleSheet)},
    {"s", {G::ParagraphStyle}},
    {"cs", {G::CharacterStyle}},
    {"ds", {G::OtherStyle}},
    {"ts", {G::OtherStyle}},
    {"sbasedon", {G::StyleBasedOn}},
    {"spriority", {G::WordStyleInfo}},
    {"sqformat", {G::WordStyleInfo}},
    {"slink", {G::WordStyleInfo}},
    {"slocked", {G::WordStyleInfo}},
    {"ssemihidden", {G::WordStyleInfo}},
    {"sunhideused", {G::WordStyleInfo}},
    {"styrsid", {G::WordStyleInfo}},
    {"ls", V(G::ListParagraph, RtfListParagraphWord::Override)},
    {"ilvl", V(G::ListParagraph, RtfListParagraphWord::Level)},
    {"listtable", D(RtfDestination::Lists)},
    {"listoverridetable", D(RtfDestination::Lists)},
    {"list", V(G::ListTablePart, RtfListWord::List)},
    {"listlevel", V(G::ListTablePart, RtfListWord::Level)},
    {"leveltext", V(G::ListTablePart, RtfListWord::LevelText)},
    {"levelnumbers", V(G::ListTablePart, RtfListWord::LevelNumbers)},
    {"listoverride", V(G::ListTablePart, RtfListWord::Override)},
    {"lfolevel", V(G::ListTablePart, RtfListWord::OverrideLevel)},
    {"listid", V(G::ListTable, RtfListWord::ListId)},
    {"listsimple", V(G::ListTable, RtfListWord::Simple)},
    {"levelnfc", V(G::ListTable, RtfListWord::NumberFormat)},
    {"levelnfcn", V(G::ListTable, RtfListWord::NumberFormat)},
    {"levelstartat", V(G::ListTable, RtfListWord::StartAt)},
    {"levelfollow", V(G::ListTable, RtfListWord::Follow)},
    {"leveljc", V(G::ListTable, RtfListWord::Justify)},
    {"leveljcn", V(G::ListTable, RtfListWord::Justify)},
    {"levelnorestart", V(G::ListTable, RtfListWord::NoRestart)},
    {"levelrestart", V(G::ListTable, RtfListWord::RestartAfter)},
    {"levellegal", V(G::ListTable, RtfListWord::Legal)},
    {"listoverridestartat", V(G::ListTable, RtfListWord::OverrideStartAt)},
    {"pn", D(RtfDestination::ParaNumbering)},
    {"pnlvl", V(G::ParaNumbering, RtfParaNumberingWord::Level)},
    {"pnlvlblt", V(G::ParaNumbering, RtfParaNumberingWord::Bullet)},
    {"pnlvlbody", V(G::ParaNumbering, RtfParaNumberingWord::Body)},
    {"pnlvlcont", V(G::ParaNumbering, RtfParaNumberingWord::Continue)},
    {"pnstart", V(G::ParaNumbering, RtfParaNumberingWord::Start)},
    {"pnf", V(G::ParaNumbering, RtfParaNumberingWord::Font)},
    {"pndec", {G::ParaNumberingFormat, RtfListFormat::kDecimal}},
    {"pnucrm", {G::ParaNumberingFormat, RtfListFormat::kUpperRoman}},
    {"pnlcrm", {G::ParaNumberingFormat, RtfListFormat::kLowerRoman}},
    {"pnucltr", {G::ParaNumberingFormat, RtfListFormat::kUpperLetter}},
    {"pnlcltr", {G::ParaNumberingFormat, RtfListFormat::kLowerLetter}},
    {"pnord", {G::ParaNumberingFormat, RtfListFormat::kOrdinal}},
    {"pncard", {G::ParaNumberingFormat, RtfListFormat::kCardinalText}},
    {"pnordt", {G::ParaNumberingFormat, RtfListFormat::kOrdinalText}},
    {"pntxtb", {G::ParaNumberingText, 0}},
    {"pntxta", {G::ParaNumberingText, 1}},
    {"falt", {G::FontAlternative}},
    {"shppict", V(G::PictureRole, RtfPictureRole::Preferred)},
    {"shprslt", V(G::PictureRole, RtfPictureRole::Alternative)},
    {"nonshppict", D(RtfDestination::PictureCopy)},
    {"shpinst", D(RtfDestination::ShapeInstruction)},
    {"shptxt", D(RtfDestination::ShapeText)},
    {"sp", V(G::ShapeProperty, RtfShapeWord::Property)},
    {"sn", V(G::ShapeProperty, RtfShapeWord::Name)},
    {"sv", V(G::ShapeProperty, RtfShapeWord::Value)},
    {"shpleft", V(G::ShapeProperty, RtfShapeWord::Left)},
    {"shptop", V(G::ShapeProperty, RtfShapeWord::Top)},
    {"shpright", V(G::ShapeProperty, RtfShapeWord::Right)},
    {"shpbottom", V(G::ShapeProperty, RtfShapeWord::Bottom)},
    {"shpwr", V(G::ShapeProperty, RtfShapeWord::Wrap)},
    {"shpwrk", V(G::ShapeProperty, RtfShapeWord::WrapSide)},
};

using WordMap = std::unordered_map<std::string_view, RtfWordInfo>;

// A word listed in kWords and among the skipped destinations is read as
// kWords says: the first entry of a name is the one kept.

WordMap BuildWordMap()
{
    WordMap map;
    for (const Entry &entry : kWords)
        map.emplace(entry.name, entry.info);
    for (std::string_view name : kSkippedDestinations)
        map.emplace(name, D(RtfDestination::Skip));
    // A numbering word is a prefix and a style's name; the map's keys view
    // the names kept here, which never move (the vector is reserved).
    static constexpr std::pair<std::string_view, RtfNoteKind> kNotePrefixes[]
        = {{"ftnn", RtfNoteKind::Footnote},
           {"sftnn", RtfNoteKind::Footnote},
           {"aftnn", RtfNoteKind::Endnote},
           {"saftnn", RtfNoteKind::Endnote}};
    static std::vector<std::string> noteWords;
    noteWords.reserve(std::size(kNotePrefixes) * std::size(kNoteStyles));
    for (const auto &[prefix, kind] : kNotePrefixes) {
        for (const NoteStyleName &style : kNoteStyles) {
            noteWords.push_back(std::string(prefix) + std::string(style.suffix));
            map.emplace(noteWords.back(),
                        RtfWordInfo {G::NoteNumbering, RtfNoteNumbering(int(kind), int(style.style))});
        }
    }
    for (std::string_view name : kKeptDestinations)
        map.emplace(name, RtfWordInfo {G::TextDestination});
    return map;
}

} // namespace

RtfWordInfo LookupControlWord(QByteArrayView name)
{
    static const WordMap map = BuildWordMap();
    const auto found = map.find(std::string_view(name.data(), size_t(name.size())));
    return found == map.end() ? RtfWordInfo {} : found->second;
}

RtfBreak BreakOf(const RtfWordInfo &word)
{
    switch (word.group) {
    case G::ParagraphEnd:
        return RtfBreak::Paragraph;
    case G::Character:
        return word.value == QChar::LineSeparator ? RtfBreak::Line : RtfBreak::None;
    case G::Table:
        switch (word.As<RtfTableWord>()) {
        case RtfTableWord::Cell:
        case RtfTableWord::NestedCell:
            return RtfBreak::Cell;
        case RtfTableWord::Row:
        case RtfTableWord::NestedRow:
            return RtfBreak::Row;
        default:
            return RtfBreak::None;
        }
    default:
        return RtfBreak::None;
    }
}

RtfFormatRole FormatRoleOf(RtfWordGroup group)
{
    using R = RtfFormatRole;
    switch (group) {
    case G::CharToggle:
    case G::Underline:
    case G::Script:
    case G::Caps:
    case G::CharNumber:
        return R::CharAttribute;
    case G::CharReset:
        return R::CharReset;
    case G::Font:
        return R::Font;
    case G::Align:
    case G::ParaDirection:
    case G::ParaLength:
    case G::LineMultiple:
    case G::ParaShading:
    case G::ParaBorder:
    case G::TabStop:
        return R::ParaAttribute;
    case G::ParaReset:
        return R::ParaReset;
    case G::ParagraphStyle:
    case G::CharacterStyle:
        return R::Style;
    case G::ListParagraph:
        return R::List;
    case G::Unknown:
    case G::Destination:
    case G::TextDestination:
    case G::UnicodeAlternative:
    case G::UnicodeText:
    case G::Field:
    case G::NestedTableProperties:
    case G::CodePage:
    case G::DefaultFont:
    case G::DefaultTab:
    case G::UnicodeSkip:
    case G::Unicode:
    case G::FontFamily:
    case G::FontCharset:
    case G::FontCodePage:
    case G::ColourComponent:
    case G::ParagraphEnd:
    case G::Character:
    case G::Table:
    case G::NoteMark:
    case G::EndnoteFlag:
    case G::NoteNumbering:
    case G::NoteStart:
    case G::PictureFormat:
    case G::PictureSize:
    case G::OtherStyle:
    case G::StyleBasedOn:
    case G::WordStyleInfo:
    case G::ListTable:
    case G::ListTablePart:
    case G::ParaNumbering:
    case G::ParaNumberingFormat:
    case G::ParaNumberingText:
    case G::FontAlternative:
    case G::PictureRole:
    case G::ShapeProperty:
        return R::None;
    }
    return R::None;
}

bool IsDestination(RtfWordGroup group)
{
    switch (group) {
    case G::Destination:
    case G::TextDestination:
    case G::UnicodeAlternative:
    case G::UnicodeText:
    case G::Field:
    case G::NestedTableProperties:
    case G::CharacterStyle: // {\*\cs10 ...} in the style sheet
    case G::OtherStyle:
    case G::ListTablePart:
    case G::ParaNumberingText:
    case G::FontAlternative:
    case G::PictureRole:
        return true;
    default:
        return false;
    }
}
