#include "notes/pictures/wmfdrawingstate.h"

#include "notes/pictures/picturelimits.h"
#include "notes/pictures/wmfrecords.h"

#include <algorithm>
#include <cmath>

namespace {

// An extent a scaling record may make: a metafile's coordinates are 16-bit,
// so anything past these is a record repeated or a division by nearly
// nothing, and would take the mapping to infinity or to zero.
bool SaneExtent(qreal extent)
{
    return std::isfinite(extent) && std::abs(extent) >= 1e-3 && std::abs(extent) <= 1e9;
}

// A window-to-viewport scale within a millionfold either way keeps every
// mapped coordinate finite and within what a painter can draw.
qreal SaneScale(qreal scale)
{
    constexpr qreal kWidest = 1e6;
    return std::copysign(std::clamp(std::abs(scale), 1 / kWidest, kWidest), scale);
}

} // namespace

WmfDrawingState::WmfDrawingState(QSize image, const WmfFrame &frame)
    : m_image(image)
    , m_frame(frame)
{
    if (!frame.viewportSet) {
        m_state.windowOrg = m_state.viewportOrg = frame.origin;
        m_state.windowExt = m_state.viewportExt = frame.extent;
    }
    m_saved.reserve(16);
    UpdateTransform();
}

void WmfDrawingState::Save()
{
    if (m_saved.size() >= size_t(PictureLimit::kMaxSavedStates)) {
        ++m_unsavedSaves;
        return;
    }
    m_saved.push_back(m_state);
}

void WmfDrawingState::Restore(int which)
{
    qsizetype keep = 0;
    if (which < 0) {
        int back = -which;
        const int unsaved = std::min(back, m_unsavedSaves);
        m_unsavedSaves -= unsaved;
        back -= unsaved;
        if (back == 0)
            return;
        keep = qsizetype(m_saved.size()) - back;
    } else {
        keep = which - 1;
    }
    if (which == 0 || keep < 0 || keep >= qsizetype(m_saved.size()))
        return;
    m_state = m_saved[size_t(keep)];
    m_saved.resize(size_t(keep));
    m_unsavedSaves = 0;
    m_clipChanged = true;
    UpdateTransform();
}

void WmfDrawingState::SetMapping(quint16 function, WmfParams &params)
{
    if (function == WmfRecord::SetMapMode) {
        const int mode = params.U16();
        if (!params.Short() && mode >= 1 && mode <= 8)
            m_state.mapMode = mode;
        UpdateTransform();
        return;
    }
    if (function == WmfRecord::ScaleWindowExt || function == WmfRecord::ScaleViewportExt) {
        const qreal yDenominator = params.S16();
        const qreal yNumerator = params.S16();
        const qreal xDenominator = params.S16();
        const qreal xNumerator = params.S16();
        QPointF &ext = function == WmfRecord::ScaleWindowExt ? m_state.windowExt : m_state.viewportExt;
        const QPointF scaled(ext.x() * xNumerator / xDenominator, ext.y() * yNumerator / yDenominator);
        if (!params.Short() && xDenominator != 0 && yDenominator != 0 && SaneExtent(scaled.x())
            && SaneExtent(scaled.y()))
            ext = scaled;
        UpdateTransform();
        return;
    }
    const QPointF point = params.YX();
    if (params.Short())
        return;
    switch (function) {
    case WmfRecord::SetWindowOrg:
        m_state.windowOrg = point;
        break;
    case WmfRecord::SetViewportOrg:
        m_state.viewportOrg = point;
        break;
    case WmfRecord::OffsetWindowOrg:
        m_state.windowOrg += point;
        break;
    case WmfRecord::OffsetViewportOrg:
        m_state.viewportOrg += point;
        break;
    case WmfRecord::SetWindowExt:
    case WmfRecord::SetViewportExt:
        if (point.x() != 0 && point.y() != 0)
            (function == WmfRecord::SetWindowExt ? m_state.windowExt : m_state.viewportExt) = point;
        break;
    default:
        break;
    }
    UpdateTransform();
}

// Logical units go through the window-to-viewport mapping to the frame's
// units, and the frame fills the image.
void WmfDrawingState::UpdateTransform()
{
    qreal sx = 1;
    qreal sy = 1;
    if (m_state.mapMode == 7 || m_state.mapMode == 8) {
        sx = SaneScale(m_state.viewportExt.x() / m_state.windowExt.x());
        sy = SaneScale(m_state.viewportExt.y() / m_state.windowExt.y());
        if (m_state.mapMode == 7) {
            const qreal scale = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
    }
    const qreal kx = m_image.width() / m_frame.extent.x();
    const qreal ky = m_image.height() / m_frame.extent.y();
    const QPointF &vo = m_state.viewportOrg;
    const QPointF &wo = m_state.windowOrg;
    const QPointF &fo = m_frame.origin;
    m_transform = QTransform(sx * kx, 0, 0, sy * ky, (vo.x() - fo.x() - wo.x() * sx) * kx,
                             (vo.y() - fo.y() - wo.y() * sy) * ky);
}

void WmfDrawingState::SetClip(std::optional<QRegion> clip)
{
    if (clip && clip->rectCount() > PictureLimit::kMaxClipRects)
        return; // a clip that complex is not worth its cost
    m_state.clip = std::move(clip);
    m_clipChanged = true;
}

QRect WmfDrawingState::DeviceRect(const QRectF &logical) const
{
    // Far outside the image is as good as at its edge, and keeps to int.
    const qreal limit = 4.0 * PictureLimit::kMaxMetafileSide;
    const QRectF device = m_transform.mapRect(logical.normalized());
    const auto edge = [&](qreal v) { return qRound(std::clamp(v, -limit, limit)); };
    return QRect(QPoint(edge(device.left()), edge(device.top())),
                 QPoint(edge(device.right()) - 1, edge(device.bottom()) - 1));
}

void WmfDrawingState::ClipToRect(const QRectF &rect, bool exclude)
{
    const QRegion current = m_state.clip.value_or(QRegion(QRect(QPoint(), m_image)));
    const QRect device = DeviceRect(rect);
    SetClip(exclude ? current.subtracted(device) : current.intersected(device));
}

void WmfDrawingState::SelectClip(const WmfObject *object)
{
    if (!object || object->kind != WmfObject::Kind::Region || object->region.isEmpty()) {
        SetClip(std::nullopt);
        return;
    }
    if (object->region.rectCount() > PictureLimit::kMaxClipRects)
        return;
    QRegion device;
    for (const QRect &rect : object->region)
        device += DeviceRect(QRectF(rect));
    SetClip(device);
}
