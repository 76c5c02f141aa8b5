#include "notes/rtf/reader/destinations/rtfshapeplacement.h"

#include "notes/rtf/document/rtfformat.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr qreal kEmusPerDocumentPixel = 914400.0 / 96;
// A text box's paragraphs stand a little inside its line.
constexpr qreal kTextBoxPadding = 4;
// What a float keeps between it and the text beside it, at most.
constexpr qreal kWidestGap = 96;

std::optional<int> Number(QByteArrayView text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
    if (error != std::errc() || end != text.end())
        return std::nullopt;
    return value;
}

} // namespace

void RtfShapePlacement::Property(QByteArrayView name, QByteArrayView value)
{
    const std::optional<int> number = Number(value);
    if (!number)
        return;
    if (name == "posh")
        horizontal = *number;
    else if (name == "dxWrapDistLeft")
        wrapLeft = std::max(0, *number);
    else if (name == "dxWrapDistRight")
        wrapRight = std::max(0, *number);
    else if (name == "fLine")
        line = *number != 0;
}

std::optional<RtfFloat> RtfShapePlacement::Float(bool textBox) const
{
    const int width = edges[2] - edges[0];
    if (textBox && width <= 0)
        return std::nullopt;
    RtfFloat placement;
    placement.width = TwipsToDocumentPixels(std::max(width, 0));
    placement.textBox = textBox;
    placement.border = line;
    placement.padding = textBox ? kTextBoxPadding : 0;
    if (wrap == 1) {
        placement.alone = true;
        return placement;
    }
    if (wrap != 2 && wrap != 4 && wrap != 5)
        return std::nullopt;
    switch (horizontal) {
    case 1:
    case 4:
        placement.side = RtfFloat::Side::Left;
        break;
    case 3:
    case 5:
        placement.side = RtfFloat::Side::Right;
        break;
    case 0:
        placement.side
            = edges[0] / 2 + edges[2] / 2 > kMiddleOfTextTwips ? RtfFloat::Side::Right : RtfFloat::Side::Left;
        break;
    default:
        return std::nullopt;
    }
    const bool left = placement.side == RtfFloat::Side::Left;
    // Text on the side of the shape that faces the edge only: none beside it.
    if ((left && wrapSide == 1) || (!left && wrapSide == 2))
        return std::nullopt;
    placement.gap = std::min(kWidestGap, (left ? wrapRight : wrapLeft) / kEmusPerDocumentPixel);
    return placement;
}
