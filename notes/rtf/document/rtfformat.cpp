#include "notes/rtf/document/rtfformat.h"

#include <cmath>
#include <tuple>

namespace {

auto Fields(const RtfCharFormat &f)
{
    return std::tie(f.font, f.halfPoints, f.foreground, f.background, f.raiseHalfPoints, f.bold, f.italic,
                    f.strike, f.hidden, f.underline, f.script, f.caps);
}

auto Fields(const RtfParaFormat &f)
{
    return std::tie(f.leftIndent, f.rightIndent, f.firstIndent, f.spaceBefore, f.spaceAfter, f.lineSpacing,
                    f.lineMultiple, f.inTable, f.nestLevel, f.align, f.shading);
}

} // namespace

bool RtfCharFormat::operator==(const RtfCharFormat &other) const
{
    return Fields(*this) == Fields(other);
}

size_t qHash(const RtfCharFormat &f, size_t seed)
{
    const uint flags = uint(f.bold) | uint(f.italic) << 1 | uint(f.strike) << 2 | uint(f.hidden) << 3
        | uint(f.underline) << 4 | uint(f.script) << 8 | uint(f.caps) << 10;
    return qHashMulti(seed, f.font, f.halfPoints, f.foreground, f.background, f.raiseHalfPoints, flags);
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
