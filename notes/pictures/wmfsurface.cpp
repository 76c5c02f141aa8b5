#include "notes/pictures/wmfsurface.h"

#include "notes/pictures/picturelimits.h"
#include "notes/pictures/wmfdrawingstate.h"

#include <algorithm>
#include <cmath>

namespace {

QPainter::CompositionMode PenMode(int rop2)
{
    switch (rop2) {
    case 6:
        return QPainter::RasterOp_NotDestination;
    case 7:
        return QPainter::RasterOp_SourceXorDestination;
    case 9:
        return QPainter::RasterOp_SourceAndDestination;
    case 10:
        return QPainter::RasterOp_NotSourceXorDestination;
    case 15:
        return QPainter::RasterOp_SourceOrDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

WmfSurface::WmfSurface(QImage &image)
    : m_image(image)
    , m_painter(&image)
    , m_budget(std::min(PictureLimit::kMaxDrawnPixels,
                        qint64(image.width()) * image.height() * PictureLimit::kDrawnAreas))
{
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
}

bool WmfSurface::Spend(const QRectF &device, int weight, qsizetype points, qreal penWidth)
{
    const QRectF image(m_image.rect());
    const qreal reach = 1 + penWidth / 2;
    const QRectF covered = device.normalized().adjusted(-reach, -reach, reach, reach).intersected(image);
    const bool measurable = std::isfinite(covered.width()) && std::isfinite(covered.height());
    const qreal area = measurable ? covered.width() * covered.height() : image.width() * image.height();
    const qreal rows = measurable ? std::clamp(covered.height(), 1.0, image.height()) : image.height();
    if (area > 0)
        m_drawn += (qint64(area) + 1) * weight;
    m_drawn += qint64(points) * qint64(rows);
    return !Exhausted();
}

bool WmfSurface::SpendDecoding(QSize size)
{
    if (size.isEmpty())
        return false;
    m_drawn += 2 * qint64(size.width()) * size.height();
    return !Exhausted();
}

qreal WmfSurface::PenWidth(const WmfState &state, qreal penScale) const
{
    const qreal diagonal = std::hypot(m_image.width(), m_image.height());
    return std::clamp(state.pen.widthF() * penScale, 1.0, std::max(diagonal, 1.0));
}

void WmfSurface::SetClip(const std::optional<QRegion> &device)
{
    if (device)
        m_painter.setClipRegion(*device);
    else
        m_painter.setClipping(false);
}

void WmfSurface::Prepare(const WmfState &state, qreal penScale, bool stroke, bool fill)
{
    if (stroke && state.pen.style() != Qt::NoPen) {
        QPen pen = state.pen;
        if (pen.widthF() > 0)
            pen.setWidthF(PenWidth(state, penScale));
        m_painter.setPen(pen);
    } else {
        m_painter.setPen(Qt::NoPen);
    }
    m_painter.setBrush(fill ? state.brush : QBrush(Qt::NoBrush));
    m_painter.setBackgroundMode(state.opaqueBack ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.setBackground(state.backColour);
    m_painter.setCompositionMode(PenMode(state.rop2));
}
