// Shapes and fills of a metafile, mapped from logical units to the image.
#include "notes/pictures/wmfplayer.h"
#include "notes/pictures/wmfrecords.h"

#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal kPi = 3.14159265358979323846;

// The parametric angle of `point` on the ellipse in `rect`, in degrees,
// counter-clockwise as the picture shows it.
qreal EllipseAngle(const QRectF &rect, const QPointF &point)
{
    const QPointF centre = rect.center();
    const qreal rx = std::max(rect.width() / 2, 1e-9);
    const qreal ry = std::max(rect.height() / 2, 1e-9);
    return std::atan2(-(point.y() - centre.y()) / ry, (point.x() - centre.x()) / rx) * 180 / kPi;
}

} // namespace

qreal WmfPlayer::PenScale() const
{
    const QTransform &transform = m_drawing.Transform();
    return std::sqrt(std::abs(transform.m11() * transform.m22()));
}

void WmfPlayer::PreparePainter(bool stroke, bool fill)
{
    ApplyClip();
    m_surface.Prepare(m_state, PenScale(), stroke, fill);
}

// What stroking and filling `points` points within `bounds` costs: filling
// crosses rows with each edge once, and a stroke's outline crosses them as
// far as its pen reaches, with a round join at each point whose edges grow
// with the pen's width.
bool WmfPlayer::SpendOnShape(const QRectF &bounds, qsizetype points, bool stroke, bool fill)
{
    constexpr qreal kPenPixelsPerJoinEdge = 16;
    const bool stroked = stroke && m_state.pen.style() != Qt::NoPen;
    const qreal penWidth = stroked ? m_surface.PenWidth(m_state, PenScale()) : 0;
    const qreal edges = (fill ? 1 : 0) + (stroked ? 1 + penWidth / kPenPixelsPerJoinEdge : 0);
    return m_surface.Spend(bounds, 1, qsizetype(qreal(points) * edges), penWidth);
}

void WmfPlayer::DrawPath(const QPainterPath &logical, bool stroke, bool fill)
{
    if (m_state.rop2 == 11) // R2_NOP
        return;
    QPainterPath device = m_drawing.Transform().map(logical);
    device.setFillRule(m_state.fillRule);
    if (!SpendOnShape(device.boundingRect(), device.elementCount(), stroke, fill))
        return;
    PreparePainter(stroke, fill);
    m_surface.Painter().drawPath(device);
}

void WmfPlayer::DrawPolyline(const QPolygonF &logical)
{
    if (m_state.rop2 == 11)
        return;
    const QPolygonF device = m_drawing.Transform().map(logical);
    if (!SpendOnShape(device.boundingRect(), device.size(), true, false))
        return;
    PreparePainter(true, false);
    m_surface.Painter().drawPolyline(device);
}

void WmfPlayer::DrawPolygon(bool closed, WmfParams &params)
{
    const int count = params.U16();
    if (qsizetype(count) * 4 > params.Remaining())
        return;
    QPolygonF points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
        points.append(params.XY());
    if (!closed) {
        DrawPolyline(points);
        return;
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    DrawPath(path, true, true);
}

void WmfPlayer::DrawPolyPolygon(WmfParams &params)
{
    const int polygons = params.U16();
    if (qsizetype(polygons) * 2 > params.Remaining())
        return;
    std::vector<int> counts(size_t(polygons), 0);
    qsizetype total = 0;
    for (int &count : counts) {
        count = params.U16();
        total += count;
    }
    if (total * 4 > params.Remaining())
        return;
    QPainterPath path;
    for (int count : counts) {
        QPolygonF points;
        points.reserve(count);
        for (int i = 0; i < count; ++i)
            points.append(params.XY());
        path.addPolygon(points);
        path.closeSubpath();
    }
    DrawPath(path, true, true);
}

// Arcs run counter-clockwise from the radial through the start point to
// the one through the end point; the same point twice is the whole ellipse.
void WmfPlayer::DrawArc(quint16 function, WmfParams &params)
{
    const QPointF end = params.YX();
    const QPointF start = params.YX();
    const QRectF rect = params.BottomRightTopLeft().normalized();
    if (params.Short())
        return;
    const qreal startAngle = EllipseAngle(rect, start);
    qreal sweep = EllipseAngle(rect, end) - startAngle;
    while (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    if (function == WmfRecord::Pie)
        path.moveTo(rect.center());
    else
        path.arcMoveTo(rect, startAngle);
    path.arcTo(rect, startAngle, sweep);
    if (function == WmfRecord::Arc) {
        DrawPath(path, true, false);
        return;
    }
    path.closeSubpath();
    DrawPath(path, true, true);
}

QRegion WmfPlayer::DeviceRegion(int regionIndex) const
{
    QRegion device;
    if (const WmfObject *object = m_objects.At(regionIndex, WmfObject::Kind::Region)) {
        for (const QRect &rect : object->region)
            device += m_drawing.DeviceRect(QRectF(rect));
    }
    return device;
}

void WmfPlayer::FillRegion(int regionIndex, const QBrush &brush)
{
    FillDeviceRegion(DeviceRegion(regionIndex), brush);
}

// FrameRegion: the region's outline, `logicalWidth` by `logicalHeight` thick,
// inside its edges: what is left of it once shrunk by the frame on every side.
void WmfPlayer::FrameRegion(int regionIndex, const QBrush &brush, QSizeF logicalSize)
{
    const QRegion device = DeviceRegion(regionIndex);
    const QRect thickness = m_drawing.DeviceRect(QRectF(QPointF(), logicalSize));
    const int dx = std::max(1, thickness.width());
    const int dy = std::max(1, thickness.height());
    const QRegion inner = device & device.translated(dx, 0) & device.translated(-dx, 0)
        & device.translated(0, dy) & device.translated(0, -dy);
    FillDeviceRegion(device - inner, brush);
}

void WmfPlayer::FillDeviceRegion(QRegion device, const QBrush &brush)
{
    if (m_state.clip)
        device &= *m_state.clip;
    if (device.isEmpty() || !m_surface.Spend(device.boundingRect()))
        return;
    m_surface.Painter().setClipRegion(device);
    m_surface.Painter().setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_surface.Painter().fillRect(device.boundingRect(), brush);
    m_drawing.PainterClipChanged();
}

void WmfPlayer::SetPixel(WmfParams &params)
{
    const quint32 colour = params.U32();
    const QPointF point = params.YX();
    if (params.Short())
        return;
    QRect device = m_drawing.DeviceRect(QRectF(point, QSizeF(1, 1)));
    device.setSize(device.size().expandedTo(QSize(1, 1)));
    if (!m_surface.Spend(device))
        return;
    ApplyClip();
    m_surface.Painter().setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_surface.Painter().fillRect(device,
                                 QColor(int(colour & 255), int(colour >> 8 & 255), int(colour >> 16 & 255)));
}

void WmfPlayer::ApplyClip()
{
    if (m_drawing.TakeClipChange())
        m_surface.SetClip(m_state.clip);
}
