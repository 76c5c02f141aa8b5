#include "notes/rtf/document/rtfformat.h"

#include <cmath>
#include <tuple>
#include <type_traits>

namespace {

// How a style's attribute joins the text's own (see KESTRUM_RTF_CHAR_ATTRIBUTES).
template <class T>
void Set(T &own, const T &style, const T &unset)
{
    if (style != unset)
        own = style;
}

void Either(bool &own, bool style, bool)
{
    own = own || style;
}

// Qt 6.4 hashes no enums of its own accord.
template <class T>
size_t Combined(size_t seed, const T &value)
{
    if constexpr (std::is_enum_v<T>)
        return qHashMulti(seed, std::underlying_type_t<T>(value));
    else
        return qHashMulti(seed, value);
}

auto Fields(const RtfParaFormat &f)
{
    return std::tie(f.leftIndent, f.rightIndent, f.firstIndent, f.spaceBefore, f.spaceAfter, f.lineSpacing,
                    f.lineMultiple, f.autoSpaceBefore, f.autoSpaceAfter, f.contextualSpace, f.tabs, f.bars,
                    f.inTable, f.nestLevel, f.align, f.shading, f.borders, f.rightToLeft);
}

} // namespace

RtfParaFormat RtfParaFormat::WithStatedSpacing(const RtfParaFormat &stated) const
{
    RtfParaFormat format = *this;
    format.leftIndent = stated.leftIndent;
    format.rightIndent = stated.rightIndent;
    format.firstIndent = stated.firstIndent;
    format.spaceBefore = stated.spaceBefore;
    format.spaceAfter = stated.spaceAfter;
    format.autoSpaceBefore = stated.autoSpaceBefore;
    format.autoSpaceAfter = stated.autoSpaceAfter;
    return format;
}

void RtfCharFormat::AddStyle(const RtfCharFormat &style)
{
    const RtfCharFormat unset;
#define KESTRUM_RTF_ADD(type, name, initial, merge, apply) merge(name, style.name, unset.name);
    KESTRUM_RTF_CHAR_ATTRIBUTES(KESTRUM_RTF_ADD)
#undef KESTRUM_RTF_ADD
}

bool RtfCharFormat::operator==(const RtfCharFormat &other) const
{
    bool equal = true;
// A member's name cannot be put in parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define KESTRUM_RTF_EQUAL(type, name, initial, merge, apply) equal = equal && name == other.name;
    KESTRUM_RTF_CHAR_ATTRIBUTES(KESTRUM_RTF_EQUAL)
#undef KESTRUM_RTF_EQUAL
    return equal;
}

size_t qHash(const RtfCharFormat &f, size_t seed)
{
#define KESTRUM_RTF_HASH(type, name, initial, merge, apply) seed = Combined(seed, f.name);
    KESTRUM_RTF_CHAR_ATTRIBUTES(KESTRUM_RTF_HASH)
#undef KESTRUM_RTF_HASH
    return seed;
}

bool RtfParaFormat::operator==(const RtfParaFormat &other) const
{
    return Fields(*this) == Fields(other);
}

const RtfFont *RtfTables::Font(int index) const
{
    const auto found = fonts.constFind(index < 0 ? defaultFont : index);
    return found == fonts.constEnd() ? nullptr : &found.value();
}

const RtfFont *RtfTables::FontNamed(const QString &family) const
{
    for (const RtfFont &font : fonts) {
        if (font.family.compare(family, Qt::CaseInsensitive) == 0)
            return &font;
    }
    return nullptr;
}

QColor RtfTables::Colour(int index) const
{
    if (index < 0 || size_t(index) >= colours.size())
        return QColor();
    return colours[size_t(index)];
}

QColor RtfShading::Colour(const RtfTables &tables) const
{
    if (!IsSet())
        return QColor();
    QColor back = tables.Colour(background);
    if (percent <= 0)
        return back; // the automatic colour is no shading
    if (!back.isValid())
        back = Qt::white;
    QColor front = tables.Colour(pattern);
    if (!front.isValid())
        front = Qt::black;
    const double p = qMin(percent, 10000) / 10000.0;
    const auto mix = [p](int b, int f) { return int(std::lround(b * (1 - p) + f * p)); };
    return QColor(mix(back.red(), front.red()), mix(back.green(), front.green()),
                  mix(back.blue(), front.blue()));
}
