#include "notes/rtf/document/paragraphborders.h"

#include "notes/rtf/document/formatproperty.h"

#include <QTextBlockFormat>

#include <algorithm>

namespace {

constexpr int kThinnestTwips = 15; // a pixel: writers' width 0
constexpr int kPointTwips = 20;
constexpr int kHairlineDoubleTwips = 8; // a double's line under half a pixel

// A line as thick as the file says, however thin; a double line's two
// lines and the gap between them at least a pixel each, so that it shows as
// two.
int LineTwips(const RtfBorder &border)
{
    int width = border.width > 0 ? border.width : kThinnestTwips;
    if (border.style == RtfBorder::Style::Double)
        width = std::max(width, kThinnestTwips);
    return border.style == RtfBorder::Style::Thick ? 2 * width : width; // "double thickness"
}

// Word keeps a border's space from the text in whole points, LibreOffice
// too: \brsp57 is 2 pt.
int SpaceTwips(const RtfBorder &border)
{
    return std::max(border.space, 0) / kPointTwips * kPointTwips;
}

ParagraphBorderLine::Style LineStyle(RtfBorder::Style style)
{
    using Line = ParagraphBorderLine::Style;
    switch (style) {
    case RtfBorder::Style::None:
        return Line::None;
    case RtfBorder::Style::Single:
    case RtfBorder::Style::Thick:
    case RtfBorder::Style::Shadow:
        return Line::Single;
    case RtfBorder::Style::Double:
        return Line::Double;
    case RtfBorder::Style::Dotted:
        return Line::Dotted;
    case RtfBorder::Style::Dashed:
        return Line::Dashed;
    }
    return Line::None;
}

} // namespace

RtfBorder ShownBorder(const RtfBorder &border)
{
    if (border.style != RtfBorder::Style::Double || border.width <= 0 || border.width >= kHairlineDoubleTwips)
        return border;
    RtfBorder shown = border;
    shown.style = RtfBorder::Style::Single;
    shown.width = 3 * border.width;
    return shown;
}

ParagraphBorderLine BorderLineFor(const RtfBorder &given, const RtfTables &tables)
{
    const RtfBorder border = ShownBorder(given);
    ParagraphBorderLine line;
    line.style = LineStyle(border.style);
    if (!line.Drawn())
        return line;
    line.width = TwipsToDocumentPixels(LineTwips(border));
    line.space = TwipsToDocumentPixels(SpaceTwips(border));
    line.colour = tables.Colour(border.colour);
    return line;
}

int BorderReachTwips(const RtfBorder &given)
{
    const RtfBorder border = ShownBorder(given);
    if (border.style == RtfBorder::Style::None)
        return 0;
    const int line = LineTwips(border);
    return SpaceTwips(border) + (border.style == RtfBorder::Style::Double ? 3 * line : line);
}

bool HasDrawnBorder(const RtfParaBorders &borders)
{
    return std::any_of(borders.begin(), borders.end(),
                       [](const RtfBorder &border) { return border.style != RtfBorder::Style::None; });
}

void SetParagraphBorders(QTextBlockFormat &format, const ParagraphBorders &borders)
{
    QVariantList sides;
    for (const ParagraphBorderLine &line : borders)
        sides << QVariant(QVariantList {int(line.style), line.width, line.space, line.colour});
    format.setProperty(FormatProperty::kParagraphBorders, sides);
}

ParagraphBorders ParagraphBordersOf(const QTextBlockFormat &format)
{
    ParagraphBorders borders;
    const QVariantList sides = format.property(FormatProperty::kParagraphBorders).toList();
    for (size_t i = 0; i < borders.size() && i < size_t(sides.size()); ++i) {
        const QVariantList values = sides[qsizetype(i)].toList();
        if (values.size() != 4)
            continue;
        const int style = values[0].toInt();
        if (style < 0 || style > int(ParagraphBorderLine::Style::Dashed))
            continue;
        borders[i] = {ParagraphBorderLine::Style(style), values[1].toReal(), values[2].toReal(),
                      values[3].value<QColor>()};
    }
    return borders;
}

bool HasParagraphBorders(const QTextFormat &format)
{
    return format.hasProperty(FormatProperty::kParagraphBorders)
        || format.hasProperty(FormatProperty::kNoteRule);
}

void SetNoteRule(QTextBlockFormat &format)
{
    format.setProperty(FormatProperty::kNoteRule, true);
    format.setTopMargin(format.topMargin() + kNoteRuleRoom);
}

bool HasNoteRule(const QTextBlockFormat &format)
{
    return format.boolProperty(FormatProperty::kNoteRule);
}
