#include "notes/rtf/rtfcontrolwords.h"

#include <string_view>
#include <unordered_map>

namespace {

struct Entry
{
    std::string_view name;
    RtfWordInfo info;
};

constexpr RtfWordInfo W(RtfWord word)
{
    return {word, 0};
}

constexpr RtfWordInfo C(char16_t character)
{
    return {RtfWord::Character, character};
}

// Destinations that carry nothing shown in the body of the document.
constexpr std::string_view kSkippedDestinations[] = {
    "aftncn",        "aftnsep",   "aftnsepc",     "annotation",   "atnauthor",
    "atndate",       "atnid",     "atnparent",    "atnref",       "atntime",
    "author",        "bkmkend",   "bkmkstart",    "buptim",       "colorschememapping",
    "comment",       "company",   "creatim",      "datafield",    "datastore",
    "defchp",        "defpap",    "docvar",       "doccomm",      "falt",
    "fchars",        "filetbl",   "fldinst",      "fontemb",      "fontfile",
    "footer",        "footerf",   "footerl",      "footerr",      "footnote",
    "formfield",     "ftncn",     "ftnsep",       "ftnsepc",      "generator",
    "header",        "headerf",   "headerl",      "headerr",      "hlinkbase",
    "info",          "keywords",  "latentstyles", "lchars",       "listoverridetable",
    "listpicture",   "listtable", "mmathPr",      "nonesttables", "nonshppict",
    "objclass",      "objdata",   "objname",      "operator",     "panose",
    "passwordhash",  "pgdsctbl",  "picprop",      "blipuid",      "pn",
    "pnseclvl",      "pntxta",    "pntxtb",       "printim",      "private",
    "protusertbl",   "revtbl",    "revtim",       "rsidtbl",      "rxe",
    "shpinst",       "sp",        "stylesheet",   "subject",      "tc",
    "template",      "themedata", "title",        "txe",          "userprops",
    "wgrffmtfilter", "xe",        "xmlnstbl",     "xmlopen",      "xmlclose",
};

// Destinations whose text is part of the document.
constexpr std::string_view kKeptDestinations[] = {
    "field", "fldrslt", "object", "result", "shp", "shppict", "shprslt",
};

constexpr Entry kWords[] = {
    {"ansi", W(RtfWord::Ansi)},
    {"mac", W(RtfWord::Mac)},
    {"pc", W(RtfWord::Pc)},
    {"pca", W(RtfWord::Pca)},
    {"ansicpg", W(RtfWord::AnsiCodePage)},
    {"deff", W(RtfWord::DefaultFont)},
    {"uc", W(RtfWord::UnicodeSkip)},
    {"u", W(RtfWord::Unicode)},
    {"fonttbl", W(RtfWord::FontTable)},
    {"colortbl", W(RtfWord::ColourTable)},
    {"pict", W(RtfWord::Picture)},
    {"upr", W(RtfWord::AlternateText)},
    {"listtext", W(RtfWord::ListText)},
    {"pntext", W(RtfWord::ListText)},
    {"ud", W(RtfWord::UnicodeText)},
    {"f", W(RtfWord::Font)},
    {"fcharset", W(RtfWord::FontCharset)},
    {"cpg", W(RtfWord::FontCodePage)},
    {"fnil", W(RtfWord::FamilyNil)},
    {"froman", W(RtfWord::FamilyRoman)},
    {"fswiss", W(RtfWord::FamilySwiss)},
    {"fmodern", W(RtfWord::FamilyModern)},
    {"fscript", W(RtfWord::FamilyScript)},
    {"fdecor", W(RtfWord::FamilyDecor)},
    {"ftech", W(RtfWord::FamilyTech)},
    {"red", W(RtfWord::Red)},
    {"green", W(RtfWord::Green)},
    {"blue", W(RtfWord::Blue)},
    {"plain", W(RtfWord::Plain)},
    {"b", W(RtfWord::Bold)},
    {"i", W(RtfWord::Italic)},
    {"ul", W(RtfWord::Underline)},
    {"ulw", W(RtfWord::Underline)},
    {"uldb", W(RtfWord::Underline)},
    {"ulth", W(RtfWord::Underline)},
    {"uld", W(RtfWord::UnderlineDotted)},
    {"ulthd", W(RtfWord::UnderlineDotted)},
    {"uldash", W(RtfWord::UnderlineDashed)},
    {"ulthdash", W(RtfWord::UnderlineDashed)},
    {"ulldash", W(RtfWord::UnderlineDashed)},
    {"ulthldash", W(RtfWord::UnderlineDashed)},
    {"uldashd", W(RtfWord::UnderlineDashDot)},
    {"ulthdashd", W(RtfWord::UnderlineDashDot)},
    {"uldashdd", W(RtfWord::UnderlineDashDotDot)},
    {"ulthdashdd", W(RtfWord::UnderlineDashDotDot)},
    {"ulwave", W(RtfWord::UnderlineWave)},
    {"ulhwave", W(RtfWord::UnderlineWave)},
    {"ululdbwave", W(RtfWord::UnderlineWave)},
    {"ulnone", W(RtfWord::UnderlineNone)},
    {"strike", W(RtfWord::Strike)},
    {"striked", W(RtfWord::Strike)},
    {"v", W(RtfWord::Hidden)},
    {"sub", W(RtfWord::Sub)},
    {"super", W(RtfWord::Super)},
    {"nosupersub", W(RtfWord::NoSuperSub)},
    {"up", W(RtfWord::Up)},
    {"dn", W(RtfWord::Down)},
    {"fs", W(RtfWord::FontSize)},
    {"cf", W(RtfWord::Foreground)},
    {"cb", W(RtfWord::Background)},
    {"highlight", W(RtfWord::Background)},
    {"chcbpat", W(RtfWord::Background)},
    {"caps", W(RtfWord::Caps)},
    {"scaps", W(RtfWord::SmallCaps)},
    {"pard", W(RtfWord::Pard)},
    {"ql", W(RtfWord::AlignLeft)},
    {"qc", W(RtfWord::AlignCenter)},
    {"qr", W(RtfWord::AlignRight)},
    {"qj", W(RtfWord::AlignJustify)},
    {"qd", W(RtfWord::AlignJustify)},
    {"li", W(RtfWord::LeftIndent)},
    {"lin", W(RtfWord::LeftIndent)},
    {"ri", W(RtfWord::RightIndent)},
    {"rin", W(RtfWord::RightIndent)},
    {"fi", W(RtfWord::FirstIndent)},
    {"sb", W(RtfWord::SpaceBefore)},
    {"sa", W(RtfWord::SpaceAfter)},
    {"sl", W(RtfWord::LineSpacing)},
    {"slmult", W(RtfWord::LineMultiple)},
    {"intbl", W(RtfWord::InTable)},
    {"itap", W(RtfWord::TableLevel)},
    {"par", W(RtfWord::Par)},
    {"sect", W(RtfWord::Par)},
    {"page", W(RtfWord::Par)},
    {"line", W(RtfWord::Line)},
    {"lbr", W(RtfWord::Line)},
    {"tab", W(RtfWord::Tab)},
    {"cell", W(RtfWord::Cell)},
    {"nestcell", W(RtfWord::NestedCell)},
    {"row", W(RtfWord::Row)},
    {"trowd", W(RtfWord::RowDefaults)},
    {"cellx", W(RtfWord::CellBoundary)},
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
    {"pngblip", W(RtfWord::PngBlip)},
    {"jpegblip", W(RtfWord::JpegBlip)},
    {"emfblip", W(RtfWord::OtherBlip)},
    {"wmetafile", W(RtfWord::OtherBlip)},
    {"pmmetafile", W(RtfWord::OtherBlip)},
    {"macpict", W(RtfWord::OtherBlip)},
    {"dibitmap", W(RtfWord::OtherBlip)},
    {"wbitmap", W(RtfWord::OtherBlip)},
    {"picw", W(RtfWord::PictureWidth)},
    {"pich", W(RtfWord::PictureHeight)},
    {"picwgoal", W(RtfWord::PictureGoalWidth)},
    {"pichgoal", W(RtfWord::PictureGoalHeight)},
    {"picscalex", W(RtfWord::PictureScaleX)},
    {"picscaley", W(RtfWord::PictureScaleY)},
};

using WordMap = std::unordered_map<std::string_view, RtfWordInfo>;

WordMap BuildWordMap()
{
    WordMap map;
    for (const Entry &entry : kWords)
        map.emplace(entry.name, entry.info);
    for (std::string_view name : kSkippedDestinations)
        map.emplace(name, W(RtfWord::SkipDestination));
    for (std::string_view name : kKeptDestinations)
        map.emplace(name, W(RtfWord::KeepDestination));
    return map;
}

} // namespace

RtfWordInfo LookupControlWord(QByteArrayView name)
{
    static const WordMap map = BuildWordMap();
    const auto found = map.find(std::string_view(name.data(), size_t(name.size())));
    return found == map.end() ? RtfWordInfo {} : found->second;
}

bool IsDestination(RtfWord word)
{
    switch (word) {
    case RtfWord::FontTable:
    case RtfWord::ColourTable:
    case RtfWord::Picture:
    case RtfWord::SkipDestination:
    case RtfWord::KeepDestination:
    case RtfWord::AlternateText:
    case RtfWord::UnicodeText:
    case RtfWord::ListText:
        return true;
    default:
        return false;
    }
}
