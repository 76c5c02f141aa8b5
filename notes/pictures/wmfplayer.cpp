#include "notes/pictures/wmfplayer.h"

#include "notes/pictures/wmfrecords.h"

#include <QPainterPath>

#include <cmath>

namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr int kPlaceableSize = 22;
constexpr int kHeaderSize = 18;
constexpr int kDefaultLongSide = 1024;
constexpr int kDrawnAreas = 64; // how many times over a picture may cover its image
constexpr int kDotsPerMeter96 = 3780; // 96 dpi, the resolution font sizes assume here

quint16 U16At(QByteArrayView bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data() + at);
    return quint16(p[0] | p[1] << 8);
}

quint32 U32At(QByteArrayView bytes, qsizetype at)
{
    return U16At(bytes, at) | quint32(U16At(bytes, at + 2)) << 16;
}

// Calls `visit(function, params)` for each whole record until it returns
// false, the end-of-file record, or a record that does not fit.
template <typename Visit>
void ForEachRecord(QByteArrayView records, Visit &&visit)
{
    qsizetype at = 0;
    while (records.size() - at >= 6) {
        const quint32 words = U32At(records, at);
        const quint16 function = U16At(records, at + 4);
        if (words < 3 || words > quint32((records.size() - at) / 2) || function == WmfRecord::Eof)
            return;
        WmfParams params(records.sliced(at + 6, qsizetype(words) * 2 - 6));
        if (!visit(function, params))
            return;
        at += qsizetype(words) * 2;
    }
}

bool Draws(quint16 function)
{
    switch (function) {
    case WmfRecord::LineTo:
    case WmfRecord::Polygon:
    case WmfRecord::Polyline:
    case WmfRecord::PolyPolygon:
    case WmfRecord::Rectangle:
    case WmfRecord::RoundRect:
    case WmfRecord::Ellipse:
    case WmfRecord::Arc:
    case WmfRecord::Pie:
    case WmfRecord::Chord:
    case WmfRecord::PatBlt:
    case WmfRecord::SetPixel:
    case WmfRecord::TextOut:
    case WmfRecord::ExtTextOut:
    case WmfRecord::BitBlt:
    case WmfRecord::StretchBlt:
    case WmfRecord::DibBitBlt:
    case WmfRecord::DibStretchBlt:
    case WmfRecord::StretchDib:
    case WmfRecord::SetDibToDev:
    case WmfRecord::FillRegion:
    case WmfRecord::PaintRegion:
        return true;
    default:
        return false;
    }
}

QSize ImageSize(QSize requested, const QPointF &frameExtent)
{
    QSizeF size = requested;
    if (requested.width() <= 0 || requested.height() <= 0) {
        size = QSizeF(std::abs(frameExtent.x()), std::abs(frameExtent.y()));
        size.scale(kDefaultLongSide, kDefaultLongSide, Qt::KeepAspectRatio);
    }
    qreal shrink = std::min({1.0, WmfPlayer::kMaxSide / size.width(), WmfPlayer::kMaxSide / size.height()});
    const qreal area = size.width() * size.height() * shrink * shrink;
    if (area > WmfPlayer::kMaxPixels)
        shrink *= std::sqrt(WmfPlayer::kMaxPixels / area);
    return QSize(std::max(1, int(size.width() * shrink)), std::max(1, int(size.height() * shrink)));
}

} // namespace

std::optional<QImage> WmfPlayer::Play(QByteArrayView bytes, QSize pixelSize, qint64 *budget)
{
    if (budget && *budget <= 0)
        return std::nullopt;
    std::optional<QRectF> placeable;
    if (bytes.size() >= kPlaceableSize && U32At(bytes, 0) == kPlaceableKey) {
        const auto coordinate = [&](int at) { return qreal(qint16(U16At(bytes, at))); };
        placeable = QRectF(QPointF(coordinate(6), coordinate(8)), QPointF(coordinate(10), coordinate(12)));
        bytes = bytes.sliced(kPlaceableSize);
    }
    if (bytes.size() < kHeaderSize)
        return std::nullopt;
    const quint16 type = U16At(bytes, 0);
    if ((type != 1 && type != 2) || U16At(bytes, 2) != 9)
        return std::nullopt;
    const QByteArrayView records = bytes.sliced(kHeaderSize);
    const std::optional<Frame> frame = FindFrame(records, placeable);
    if (!frame)
        return std::nullopt;
    QImage image(ImageSize(pixelSize, frame->extent), QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::white);
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
    {
        WmfPlayer player(image, *frame);
        if (budget)
            player.m_drawBudget = std::min(player.m_drawBudget, *budget);
        player.PlayRecords(records);
        if (budget)
            *budget -= std::min(player.m_drawnPixels, *budget);
    }
    return image;
}

// The frame is the window, or the viewport when the file sets one, as they
// stand when drawing starts; a placeable header's box stands in for a window
// the records never set.
std::optional<WmfPlayer::Frame> WmfPlayer::FindFrame(QByteArrayView records, std::optional<QRectF> placeable)
{
    std::optional<QPointF> windowOrg, windowExt, viewportOrg, viewportExt;
    ForEachRecord(records, [&](quint16 function, WmfParams &params) {
        if (Draws(function))
            return false;
        const QPointF point = params.YX();
        if (params.Short())
            return true;
        if (function == WmfRecord::SetWindowOrg)
            windowOrg = point;
        else if (function == WmfRecord::SetWindowExt && point.x() != 0 && point.y() != 0)
            windowExt = point;
        else if (function == WmfRecord::SetViewportOrg)
            viewportOrg = point;
        else if (function == WmfRecord::SetViewportExt && point.x() != 0 && point.y() != 0)
            viewportExt = point;
        return true;
    });
    Frame frame;
    if (placeable && placeable->width() != 0 && placeable->height() != 0) {
        frame.origin = placeable->topLeft();
        frame.extent = QPointF(placeable->width(), placeable->height());
    } else if (viewportExt) {
        frame.origin = viewportOrg.value_or(QPointF());
        frame.extent = *viewportExt;
    } else if (windowExt) {
        frame.origin = windowOrg.value_or(QPointF());
        frame.extent = *windowExt;
    } else {
        return std::nullopt;
    }
    frame.viewportSet = viewportExt.has_value();
    return frame;
}

WmfPlayer::WmfPlayer(QImage &image, const Frame &frame)
    : m_image(image)
    , m_painter(&image)
    , m_frame(frame)
{
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (!frame.viewportSet) {
        m_state.windowOrg = m_state.viewportOrg = frame.origin;
        m_state.windowExt = m_state.viewportExt = frame.extent;
    }
    m_drawBudget = std::min(kMaxDrawnPixels, qint64(image.width()) * image.height() * kDrawnAreas);
    m_saved.reserve(16);
    UpdateTransform();
}

void WmfPlayer::PlayRecords(QByteArrayView records)
{
    int played = 0;
    ForEachRecord(records, [&](quint16 function, WmfParams &params) {
        Dispatch(function, params);
        return ++played < kMaxRecords && !Exhausted();
    });
}

bool WmfPlayer::Exhausted() const
{
    return m_drawnPixels > m_drawBudget;
}

void WmfPlayer::Dispatch(quint16 function, WmfParams &params)
{
    switch (function) {
    case WmfRecord::SaveDc:
        SaveState();
        break;
    case WmfRecord::RestoreDc:
        RestoreState(params.S16());
        break;
    case WmfRecord::SetBkMode:
        m_state.opaqueBack = params.U16() == 2;
        break;
    case WmfRecord::SetPolyFillMode:
        m_state.fillRule = params.U16() == 2 ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case WmfRecord::SetRop2:
        m_state.rop2 = params.U16();
        break;
    case WmfRecord::SetTextCharExtra:
        m_state.charExtra = params.S16();
        break;
    case WmfRecord::SetTextAlign:
        m_state.textAlign = params.U16();
        break;
    case WmfRecord::SetBkColor:
    case WmfRecord::SetTextColor: {
        const quint32 colour = params.U32();
        if (!params.Short()) {
            const QColor rgb(int(colour & 255), int(colour >> 8 & 255), int(colour >> 16 & 255));
            (function == WmfRecord::SetBkColor ? m_state.backColour : m_state.textColour) = rgb;
        }
        break;
    }
    case WmfRecord::SetMapMode:
    case WmfRecord::SetWindowOrg:
    case WmfRecord::SetWindowExt:
    case WmfRecord::SetViewportOrg:
    case WmfRecord::SetViewportExt:
    case WmfRecord::OffsetWindowOrg:
    case WmfRecord::OffsetViewportOrg:
    case WmfRecord::ScaleWindowExt:
    case WmfRecord::ScaleViewportExt:
        SetMapping(function, params);
        break;
    case WmfRecord::IntersectClipRect:
    case WmfRecord::ExcludeClipRect: {
        const QRectF rect = params.BottomRightTopLeft();
        if (!params.Short())
            ClipToRect(rect, function == WmfRecord::ExcludeClipRect);
        break;
    }
    case WmfRecord::SelectClipRegion:
        SelectClip(params.U16());
        break;
    case WmfRecord::OffsetClipRgn: {
        const QPointF offset = params.YX();
        if (m_state.clip && !params.Short()) {
            const QPoint moved = DeviceRect(QRectF(offset, QSizeF())).topLeft();
            SetClip(m_state.clip->translated(moved - DeviceRect(QRectF()).topLeft()));
        }
        break;
    }
    case WmfRecord::CreatePenIndirect: {
        Object object {Object::Kind::Pen};
        object.pen = ReadPen(params);
        AddObject(std::move(object));
        break;
    }
    case WmfRecord::CreateBrushIndirect:
    case WmfRecord::DibCreatePatternBrush: {
        Object object {Object::Kind::Brush};
        object.brush
            = function == WmfRecord::CreateBrushIndirect ? ReadBrush(params) : ReadPatternBrush(params);
        AddObject(std::move(object));
        break;
    }
    case WmfRecord::CreatePatternBrush: {
        Object object {Object::Kind::Brush};
        object.brush = QBrush(Qt::gray);
        AddObject(std::move(object));
        break;
    }
    case WmfRecord::CreateFontIndirect: {
        Object object {Object::Kind::Font};
        object.font = ReadFont(params);
        AddObject(std::move(object));
        break;
    }
    case WmfRecord::CreateRegion: {
        Object object {Object::Kind::Region};
        object.region = ReadRegion(params);
        AddObject(std::move(object));
        break;
    }
    case WmfRecord::CreatePalette:
        AddObject(Object {Object::Kind::Other});
        break;
    case WmfRecord::SelectObject:
        SelectObject(params.U16());
        break;
    case WmfRecord::DeleteObject:
        DeleteObject(params.U16());
        break;
    case WmfRecord::MoveTo:
        m_state.position = params.YX();
        break;
    case WmfRecord::LineTo: {
        const QPointF to = params.YX();
        if (!params.Short()) {
            DrawPolyline(QPolygonF({m_state.position, to}));
            m_state.position = to;
        }
        break;
    }
    case WmfRecord::Polyline:
    case WmfRecord::Polygon:
        DrawPolygon(function == WmfRecord::Polygon, params);
        break;
    case WmfRecord::PolyPolygon:
        DrawPolyPolygon(params);
        break;
    case WmfRecord::Rectangle:
    case WmfRecord::Ellipse: {
        const QRectF rect = params.BottomRightTopLeft();
        if (params.Short())
            break;
        QPainterPath path;
        if (function == WmfRecord::Rectangle)
            path.addRect(rect.normalized());
        else
            path.addEllipse(rect.normalized());
        DrawPath(path, true, true);
        break;
    }
    case WmfRecord::RoundRect: {
        const qreal height = params.S16();
        const qreal width = params.S16();
        const QRectF rect = params.BottomRightTopLeft();
        if (params.Short())
            break;
        QPainterPath path;
        path.addRoundedRect(rect.normalized(), std::abs(width) / 2, std::abs(height) / 2);
        DrawPath(path, true, true);
        break;
    }
    case WmfRecord::Arc:
    case WmfRecord::Pie:
    case WmfRecord::Chord:
        DrawArc(function, params);
        break;
    case WmfRecord::SetPixel:
        SetPixel(params);
        break;
    case WmfRecord::FillRegion: {
        const int region = params.U16();
        const Object *brush = ObjectAt(params.U16());
        if (!params.Short() && brush && brush->kind == Object::Kind::Brush)
            FillRegion(region, brush->brush);
        break;
    }
    case WmfRecord::PaintRegion:
        FillRegion(params.U16(), m_state.brush);
        break;
    case WmfRecord::PatBlt:
        PatBlt(params);
        break;
    case WmfRecord::StretchDib:
    case WmfRecord::DibStretchBlt:
    case WmfRecord::DibBitBlt:
    case WmfRecord::SetDibToDev:
        StretchDib(function, params);
        break;
    case WmfRecord::BitBlt:
    case WmfRecord::StretchBlt:
        DeviceBitmapBlt(function, params);
        break;
    case WmfRecord::TextOut:
        TextOut(params);
        break;
    case WmfRecord::ExtTextOut:
        ExtTextOut(params);
        break;
    default:
        // Escapes, comments, palettes and what else a picture cannot show.
        break;
    }
}
