#include "notes/rtf/document/rtfcharformats.h"

#include "notes/rtf/document/doubleunderline.h"
#include "notes/rtf/document/fontmetrics.h"
#include "notes/rtf/document/formatproperty.h"
#include "notes/rtf/document/textshadow.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QTextDocument>

#include <cmath>

namespace {

constexpr int kMaxCachedFormats = 1 << 15;

QTextCharFormat::UnderlineStyle QtUnderline(RtfCharFormat::Underline underline)
{
    switch (underline) {
    case RtfCharFormat::Underline::None:
        return QTextCharFormat::NoUnderline;
    case RtfCharFormat::Underline::Single:
    case RtfCharFormat::Underline::Double:
        return QTextCharFormat::SingleUnderline;
    case RtfCharFormat::Underline::Dotted:
        return QTextCharFormat::DotLine;
    case RtfCharFormat::Underline::Dashed:
        return QTextCharFormat::DashUnderline;
    case RtfCharFormat::Underline::DashDot:
        return QTextCharFormat::DashDotLine;
    case RtfCharFormat::Underline::DashDotDot:
        return QTextCharFormat::DashDotDotLine;
    case RtfCharFormat::Underline::Wave:
        return QTextCharFormat::WaveUnderline;
    }
    return QTextCharFormat::NoUnderline;
}

// What of a run's format picks its font. The rest (colours, lines,
// spacing) leaves the font's metrics as they are, and a note of a million
// runs in changing colours measures each font once.
RtfCharFormat FontPart(const RtfCharFormat &chr)
{
    RtfCharFormat font;
    font.font = chr.font;
    font.halfPoints = chr.halfPoints;
    font.bold = chr.bold;
    font.italic = chr.italic;
    return font;
}

// Each character attribute as a Qt format (see KESTRUM_RTF_CHAR_ATTRIBUTES).

// The font table's entry whose family a run shows; none for the document's
// font. The text of a known symbol font arrives as the characters it draws,
// which the font itself maps to other glyphs or lacks: ordinary fonts show
// them.
const RtfFont *FamilyShown(const RtfCharFormat &rtf, const RtfTables &tables)
{
    const RtfFont *font = tables.Font(rtf.font);
    return font && !font->family.isEmpty() && !ShownInOrdinaryFont(font->symbol) ? font : nullptr;
}

RtfFontFace FaceOf(const RtfCharFormat &rtf, const RtfTables &tables)
{
    RtfFontFace face;
    if (const RtfFont *font = FamilyShown(rtf, tables)) {
        face.family = font->family;
        face.hint = font->hint;
    }
    face.bold = rtf.bold;
    face.italic = rtf.italic;
    face.halfPoints = rtf.halfPoints;
    return face;
}

// No families is the document's font. Qt takes the first family it has.
// Qt finds a format in its document's table by a hash that takes a
// list-valued property (a font-family list) by its length alone: formats
// that differ only there all hash alike, and each new one is compared with
// all of them, so a file of many fonts would take time in the square of
// their number. A property that holds the list as one string sets them
// apart (FormatProperty::kFamiliesKey); it shows nothing.
void SetFamilies(QTextCharFormat &format, const QStringList &families, QFont::StyleHint hint)
{
    format.clearProperty(QTextFormat::FontFamilies);
    format.clearProperty(FormatProperty::kFamiliesKey);
    format.clearProperty(QTextFormat::FontStyleHint);
    if (families.isEmpty())
        return;
    format.setFontFamilies(families);
    format.setProperty(FormatProperty::kFamiliesKey, families.join(u','));
    if (hint != QFont::AnyStyle)
        format.setFontStyleHint(hint);
}

// A font's family, then the face metric-compatible with it where the family
// itself is missing.
QStringList FamiliesOf(const RtfFont &font)
{
    QStringList families {font.family};
    if (!font.metricFamily.isEmpty())
        families << font.metricFamily;
    return families;
}

void ApplyFont(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &tables)
{
    if (const RtfFont *font = FamilyShown(rtf, tables))
        SetFamilies(format, FamiliesOf(*font), font->hint);
}

void ApplySize(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    SetPointSize(format, rtf.halfPoints / 2.0);
}

void ApplyForeground(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &tables)
{
    if (const QColor colour = tables.Colour(rtf.foreground); colour.isValid())
        format.setForeground(colour);
}

void ApplyBackground(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &tables)
{
    if (const QColor colour = tables.Colour(rtf.background); colour.isValid())
        format.setBackground(colour);
}

void ApplyRaise(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.raiseHalfPoints != 0)
        format.setBaselineOffset(100.0 * rtf.raiseHalfPoints / rtf.halfPoints);
}

void ApplyBold(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.bold)
        format.setFontWeight(QFont::Bold);
}

void ApplyItalic(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.italic)
        format.setFontItalic(true);
}

void ApplyStrike(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.strike)
        format.setFontStrikeOut(true);
}

void ApplyShadow(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.shadow)
        SetTextShadow(format);
}

void ApplyHidden(QTextCharFormat &, const RtfCharFormat &, const RtfTables &)
{ }

void ApplyNothing(QTextCharFormat &, const RtfCharFormat &, const RtfTables &)
{ }

void ApplySpacing(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.spacingTwips == 0)
        return;
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(TwipsToDocumentPixels(rtf.spacingTwips));
}

void ApplyUnderline(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.underline == RtfCharFormat::Underline::Double)
        SetDoubleUnderline(format);
    else if (rtf.underline != RtfCharFormat::Underline::None)
        format.setUnderlineStyle(QtUnderline(rtf.underline));
}

void ApplyScript(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.script == RtfCharFormat::Script::Super)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (rtf.script == RtfCharFormat::Script::Sub)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
}

void ApplyCaps(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.caps == RtfCharFormat::Caps::All)
        format.setFontCapitalization(QFont::AllUppercase);
    else if (rtf.caps == RtfCharFormat::Caps::Small)
        format.setFontCapitalization(QFont::SmallCaps);
}

} // namespace

bool NeedsNoShaping(QStringView text)
{
    if (text.size() != 1)
        return false;
    const QChar c = text.front();
    return c.isPrint() && !c.isSpace() && !c.isMark();
}

QTextCharFormat RtfCharFormats::For(const RtfCharFormat &rtf)
{
    const auto cached = m_charFormats.constFind(rtf);
    if (cached != m_charFormats.constEnd())
        return cached.value();
    // Runs that cycle through more colours than the cache holds differ in
    // their colours alone: the rest of their format is made once.
    if (rtf.foreground != -1 || rtf.background != -1) {
        RtfCharFormat uncoloured = rtf;
        uncoloured.foreground = -1;
        uncoloured.background = -1;
        QTextCharFormat format = For(uncoloured);
        ApplyForeground(format, rtf, m_tables);
        ApplyBackground(format, rtf, m_tables);
        return Cached(rtf, format);
    }
    return Cached(rtf, UncachedFormatFor(rtf));
}

QTextCharFormat RtfCharFormats::For(const RtfCharFormat &rtf, QStringView text)
{
    if (!NeedsNoShaping(text))
        return For(rtf);
    const auto cached = m_unshapedFormats.constFind(rtf);
    if (cached != m_unshapedFormats.constEnd())
        return cached.value();
    QTextCharFormat format = For(rtf);
    format.setFontStyleStrategy(QFont::StyleStrategy(format.fontStyleStrategy() | QFont::PreferNoShaping));
    if (m_unshapedFormats.size() >= kMaxCachedFormats)
        m_unshapedFormats.clear();
    m_unshapedFormats.insert(rtf, format);
    return format;
}

QTextCharFormat RtfCharFormats::Cached(const RtfCharFormat &rtf, const QTextCharFormat &format)
{
    if (m_charFormats.size() >= kMaxCachedFormats)
        m_charFormats.clear();
    m_charFormats.insert(rtf, format);
    return format;
}

QTextCharFormat RtfCharFormats::UncachedFormatFor(const RtfCharFormat &rtf)
{
    // The font as the document may show it: past its budget, one it has.
    const RtfFontFace asked = FaceOf(rtf, m_tables);
    const RtfFontFace face = m_fonts.Shown(asked);
    RtfCharFormat shown = rtf;
    shown.halfPoints = face.halfPoints;
    shown.bold = face.bold;
    shown.italic = face.italic;
    QTextCharFormat format;
#define KESTRUM_RTF_APPLY(type, name, initial, merge, apply) apply(format, shown, m_tables);
    KESTRUM_RTF_CHAR_ATTRIBUTES(KESTRUM_RTF_APPLY)
#undef KESTRUM_RTF_APPLY
    if (face.family != asked.family || face.hint != asked.hint)
        SetFamilies(format, face.family.isEmpty() ? QStringList() : QStringList {face.family}, face.hint);
    return format;
}

// Word processors space a font's lines by its typographic line height (the
// hhea table's ascender, descender and line gap). Qt adds the line gap to
// the Windows ascent and descent instead, which for fonts whose two differ
// (Carlito, standing in for Calibri, the most written font) makes lines a
// fifth taller; and Qt draws a font at whole pixels and rounds each line up
// to one (11 pt Liberation Serif: 18 px a line, word processors 16.9). The
// share of Qt's line that is the font's own scales the paragraph's lines;
// fonts Qt spaces right keep 1000.
RtfFontLines RtfCharFormats::LinesOf(const RtfCharFormat &chr)
{
    const RtfCharFormat fontPart = FontPart(chr);
    // Runs in a row mostly share their font, whatever their colours.
    if (m_lastFontLines && m_lastFontLines->first == fontPart)
        return m_lastFontLines->second;
    const auto known = m_fontLines.constFind(fontPart);
    if (known != m_fontLines.constEnd()) {
        m_lastFontLines.emplace(fontPart, known.value());
        return known.value();
    }
    const QFont font = For(fontPart).font().resolve(m_document->defaultFont());
    const qreal own = TypographicLineHeight(font);
    const qreal qt = QtLineHeight(font);
    constexpr qreal kCloseEnough = 0.25; // pixels
    RtfFontLines lines {1000, qt};
    if (own > 0 && qt > 0 && own < qt - kCloseEnough) {
        lines.share = int(std::lround(1000 * own / qt));
        lines.single = qt * lines.share / 1000.0; // as Qt scales the line
    }
    if (m_fontLines.size() >= kMaxCachedFormats)
        m_fontLines.clear();
    m_fontLines.insert(fontPart, lines);
    m_lastFontLines.emplace(fontPart, lines);
    return lines;
}

namespace {

// Characters a line holds that no font draws: joiners and marks of
// direction, line and paragraph separators, variation selectors, and the
// stand-in for a picture or other object.
bool DrawsNoGlyph(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Other_Format:
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return (code >= 0xFE00 && code <= 0xFE0F) || code == QChar::ObjectReplacementCharacter;
    }
}

} // namespace

// Whether characters of `text` are drawn from a fallback font, the format's
// font lacking them: Chinese in a Latin font, and likewise an arrow, a star
// or an emoji. Characters past ASCII are looked up in the font's character
// map, read once for each format.
bool RtfCharFormats::FallsBack(QStringView text, const RtfCharFormat &chr)
{
    const auto pastAscii = [](QChar c) { return c.unicode() > 0x7F && !c.isLowSurrogate(); };
    auto at = std::find_if(text.begin(), text.end(), pastAscii);
    if (at == text.end())
        return false;
    const RtfCharFormat fontPart = FontPart(chr);
    auto known = m_rawFonts.constFind(fontPart);
    if (known == m_rawFonts.constEnd()) {
        if (m_rawFonts.size() >= kMaxCachedFormats)
            m_rawFonts.clear();
        known = m_rawFonts.insert(
            fontPart, QRawFont::fromFont(For(fontPart).font().resolve(m_document->defaultFont())));
    }
    const QRawFont &raw = known.value();
    for (; at != text.end(); at = std::find_if(at + 1, text.end(), pastAscii)) {
        const bool pair = at->isHighSurrogate() && at + 1 != text.end() && (at + 1)->isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(*at, *(at + 1)) : at->unicode();
        if (DrawsNoGlyph(code))
            continue;
        if (!raw.supportsCharacter(code))
            return true;
    }
    return false;
}

bool RtfCharFormats::FontIsHere(const RtfCharFormat &chr)
{
    const RtfCharFormat fontPart = FontPart(chr);
    auto known = m_fontIsHere.constFind(fontPart);
    if (known == m_fontIsHere.constEnd()) {
        const QStringList families = For(fontPart).fontFamilies().toStringList();
        if (m_fontIsHere.size() >= kMaxCachedFormats)
            m_fontIsHere.clear();
        known = m_fontIsHere.insert(
            fontPart,
            families.isEmpty() || std::any_of(families.begin(), families.end(), [](const QString &family) {
                return QFontDatabase::hasFamily(family);
            }));
    }
    return known.value();
}
