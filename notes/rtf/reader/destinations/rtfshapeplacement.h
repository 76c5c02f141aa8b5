#pragma once

#include "notes/rtf/document/rtffloat.h"

#include <QByteArrayView>

#include <optional>

// What a shape's words and properties say of where it stands and of how the
// text goes round it.
struct RtfShapePlacement
{
    int edges[4] = {0, 0, 0, 0}; // \shpleft, \shptop, \shpright, \shpbottom, in twips
    int wrap = 0; // \shpwr: 1 above and below, 2 round, 3 none, 4 tight, 5 through; 0 unsaid
    int wrapSide = 0; // \shpwrk: 0 both sides, 1 left only, 2 right only, 3 the larger
    int horizontal = 0; // posh: 0 at its left edge, 1 left, 2 centre, 3 right, 4 inside, 5 outside
    int wrapLeft = kDefaultWrapDistance; // dxWrapDistLeft, dxWrapDistRight, in EMUs
    int wrapRight = kDefaultWrapDistance;
    bool line = true; // fLine: a text box's line round it

    // An eighth of an inch, in English metric units.
    static constexpr int kDefaultWrapDistance = 114300;

    // A property (\sp) of `name` with `value`; those of no concern are skipped.
    void Property(QByteArrayView name, QByteArrayView value);
    // Where the shape floats, if the text wraps beside it, or that it stands
    // alone, with text above and below it; none for a shape in the text's
    // line, behind or in front of it, or centred with text beside it (on
    // both sides, which the box cannot show).
    std::optional<RtfFloat> Float(bool textBox) const;
};
