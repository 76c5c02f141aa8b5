#include "notes/pictures/wmfobjecttable.h"

#include "notes/pictures/picturelimits.h"
#include "notes/pictures/wmfrecords.h"

#include <vector>

namespace {

QColor ReadColour(WmfParams &params)
{
    const quint32 colour = params.U32();
    return QColor(int(colour & 255), int(colour >> 8 & 255), int(colour >> 16 & 255));
}

Qt::BrushStyle HatchStyle(int hatch)
{
    switch (hatch) {
    case 0:
        return Qt::HorPattern;
    case 1:
        return Qt::VerPattern;
    case 2:
        return Qt::FDiagPattern;
    case 3:
        return Qt::BDiagPattern;
    case 4:
        return Qt::CrossPattern;
    default:
        return Qt::DiagCrossPattern;
    }
}

} // namespace

void WmfObjectTable::Add(WmfObject object)
{
    if (!m_freeSlots.empty()) {
        const int slot = *m_freeSlots.begin();
        m_freeSlots.erase(m_freeSlots.begin());
        m_objects[size_t(slot)] = std::move(object);
    } else if (m_objects.size() < size_t(PictureLimit::kMaxObjects)) {
        m_objects.push_back(std::move(object));
    }
}

bool WmfObjectTable::IsFull() const
{
    return m_freeSlots.empty() && m_objects.size() >= size_t(PictureLimit::kMaxObjects);
}

const WmfObject *WmfObjectTable::At(int index) const
{
    if (index < 0 || size_t(index) >= m_objects.size()
        || m_objects[size_t(index)].kind == WmfObject::Kind::Empty)
        return nullptr;
    return &m_objects[size_t(index)];
}

const WmfObject *WmfObjectTable::At(int index, WmfObject::Kind kind) const
{
    const WmfObject *object = At(index);
    return object && object->kind == kind ? object : nullptr;
}

void WmfObjectTable::Delete(int index)
{
    if (!At(index))
        return;
    m_objects[size_t(index)] = WmfObject();
    m_freeSlots.insert(index);
}

QPen ReadWmfPen(WmfParams &params)
{
    const int style = params.U16();
    const int width = params.S16();
    params.Skip(2);
    QPen pen(ReadColour(params), std::max(0, width));
    switch (style & 0x0F) {
    case 1:
        pen.setStyle(Qt::DashLine);
        break;
    case 2:
        pen.setStyle(Qt::DotLine);
        break;
    case 3:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 4:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    case 5:
        pen.setStyle(Qt::NoPen);
        break;
    default:
        break;
    }
    const int cap = style & 0x0F00;
    pen.setCapStyle(cap == 0x0100 ? Qt::SquareCap : cap == 0x0200 ? Qt::FlatCap : Qt::RoundCap);
    const int join = style & 0xF000;
    pen.setJoinStyle(join == 0x1000 ? Qt::BevelJoin : join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
    return pen;
}

QBrush ReadWmfBrush(WmfParams &params)
{
    const int style = params.U16();
    const QColor colour = ReadColour(params);
    const int hatch = params.U16();
    switch (style) {
    case 1:
        return QBrush(Qt::NoBrush);
    case 2:
        return QBrush(colour, HatchStyle(hatch));
    default:
        return QBrush(colour);
    }
}

// A region is a list of scans, each a band of rows with its runs of columns.
QRegion ReadWmfRegion(WmfParams &params)
{
    params.Skip(10);
    const int scans = params.U16();
    params.Skip(2);
    const QRectF bounds = QRectF(params.XY(), params.XY());
    if (params.Short())
        return {};
    if (scans == 0)
        return QRegion(bounds.normalized().toRect());
    std::vector<QRegion> parts;
    for (int scan = 0; scan < scans && !params.Short(); ++scan) {
        const int count = params.U16();
        const int top = params.S16();
        const int bottom = params.S16();
        for (int i = 0; i + 1 < count && !params.Short(); i += 2) {
            const int left = params.S16();
            const int right = params.S16();
            if (right > left && bottom > top && parts.size() < size_t(PictureLimit::kMaxRegionRects))
                parts.emplace_back(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
        }
        params.Skip(2);
    }
    // United in pairs, then pairs of pairs: one rectangle at a time, each
    // union would walk all the region has so far.
    for (size_t step = 1; step < parts.size(); step *= 2) {
        for (size_t i = 0; i + step < parts.size(); i += 2 * step)
            parts[i] = parts[i].united(parts[i + step]);
    }
    return parts.empty() ? QRegion() : parts.front();
}
