#pragma once

#include "notes/encoding/symbolfont.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QRegion>

#include <set>
#include <vector>

class WmfParams;

// A font as a metafile creates it.
struct WmfFont
{
    QFont font;
    qreal em = 0; // logical units; 0 picks a size from the picture
    qreal width = 0; // average character width, logical; 0 is the font's own
    qreal escapement = 0; // degrees, counter-clockwise
    int charset = 0;
    SymbolFont symbol = SymbolFont::None; // its bytes are glyph codes
};

struct WmfObject
{
    enum class Kind { Empty, Pen, Brush, Font, Region, Other };
    Kind kind = Kind::Empty;
    QPen pen;
    QBrush brush;
    WmfFont font;
    QRegion region; // logical units
};

// The metafile's object table: pens, brushes, fonts and regions, created
// into the lowest free slot and deleted by their index. Selecting one copies
// it into the drawing state, so a deleted object may stay in use.
class WmfObjectTable
{
public:
    // Past the table's cap, new objects are dropped.
    void Add(WmfObject object);
    bool IsFull() const;
    // The object at `index`, or nothing for an empty or unknown slot; with
    // `kind`, only an object of that kind.
    const WmfObject *At(int index) const;
    const WmfObject *At(int index, WmfObject::Kind kind) const;
    void Delete(int index);

private:
    std::vector<WmfObject> m_objects;
    std::set<int> m_freeSlots;
};

// Objects as their creation records give them.
QPen ReadWmfPen(WmfParams &params);
QBrush ReadWmfBrush(WmfParams &params);
QRegion ReadWmfRegion(WmfParams &params); // logical units
