#include "notes/pictures/wmfplayer.h"

#include "notes/pictures/picturelimits.h"
#include "notes/pictures/wmfrecords.h"

#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr int kPlaceableSize = 22;
constexpr int kHeaderSize = 18;
constexpr int kDefaultLongSide = 1024;
constexpr int kDotsPerMeter96 = 3780; // 96 dpi, the resolution font sizes assume here

quint16 U16At(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

quint32 U32At(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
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

// A record played by a member function of the player, as the record table
// holds it.
template <void (WmfPlayer::*Member)(quint16, WmfParams &)>
void PlayBy(WmfPlayer &player, quint16 function, WmfParams &params)
{
    (player.*Member)(function, params);
}

QSize ImageSize(QSize requested, const QPointF &frameExtent)
{
    QSizeF size = requested;
    if (requested.width() <= 0 || requested.height() <= 0) {
        size = QSizeF(std::abs(frameExtent.x()), std::abs(frameExtent.y()));
        size.scale(kDefaultLongSide, kDefaultLongSide, Qt::KeepAspectRatio);
    }
    qreal shrink = std::min(
        {1.0, PictureLimit::kMaxMetafileSide / size.width(), PictureLimit::kMaxMetafileSide / size.height()});
    const qreal area = size.width() * size.height() * shrink * shrink;
    if (area > PictureLimit::kMaxMetafilePixels)
        shrink *= std::sqrt(PictureLimit::kMaxMetafilePixels / area);
    return QSize(std::max(1, int(size.width() * shrink)), std::max(1, int(size.height() * shrink)));
}

} // namespace

std::optional<QImage> WmfPlayer::Play(QByteArrayView bytes, QSize pixelSize, qint64 *budget,
                                      QDeadlineTimer deadline, qint64 *records)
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
    const QByteArrayView recordBytes = bytes.sliced(kHeaderSize);
    const std::optional<WmfFrame> frame = FindFrame(recordBytes, placeable);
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
            player.m_surface.LimitBudget(*budget);
        const int played = player.PlayRecords(recordBytes, deadline);
        if (records)
            *records += played;
        if (budget)
            *budget -= std::min(player.m_surface.Drawn(), *budget);
    }
    return image;
}

// The frame is the window, or the viewport when the file sets one, as they
// stand when drawing starts; a placeable header's box stands in for a window
// the records never set.
std::optional<WmfFrame> WmfPlayer::FindFrame(QByteArrayView records, std::optional<QRectF> placeable)
{
    std::optional<QPointF> windowOrg, windowExt, viewportOrg, viewportExt;
    ForEachRecord(records, [&](quint16 function, WmfParams &params) {
        if (const RecordType *type = RecordTypeOf(function); type && type->draws)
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
    WmfFrame frame;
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

WmfPlayer::WmfPlayer(QImage &image, const WmfFrame &frame)
    : m_surface(image)
    , m_drawing(image.size(), frame)
    , m_state(m_drawing.Current())
{ }

// The number of records played.
int WmfPlayer::PlayRecords(QByteArrayView records, QDeadlineTimer deadline)
{
    // Looking at the clock costs more than most records.
    constexpr int kRecordsBetweenClocks = 64;
    int played = 0;
    ForEachRecord(records, [&](quint16 function, WmfParams &params) {
        Dispatch(function, params);
        ++played;
        if (played % kRecordsBetweenClocks == 0 && deadline.hasExpired())
            return false;
        return played < PictureLimit::kMaxRecords && !m_surface.Exhausted();
    });
    return played;
}

void WmfPlayer::Dispatch(quint16 function, WmfParams &params)
{
    // Escapes, comments, palettes and what else a picture cannot show have
    // no entry.
    if (const RecordType *type = RecordTypeOf(function))
        type->play(*this, function, params);
}

// The records the player knows: what each does, and whether it draws, which
// decides where a picture's frame is read from (FindFrame). Adding a record:
// its function in wmfrecords.h and a line here.
// NOLINTNEXTLINE(readability-function-size): a table, a line per record
const WmfPlayer::RecordType *WmfPlayer::RecordTypeOf(quint16 function)
{
    using P = WmfPlayer;
    using R = WmfParams;
    static const RecordType kTypes[] = {
        // state
        {WmfRecord::SaveDc, false, [](P &p, quint16, R &) { p.m_drawing.Save(); }},
        {WmfRecord::RestoreDc, false, [](P &p, quint16, R &r) { p.m_drawing.Restore(r.S16()); }},
        {WmfRecord::SetBkMode, false, [](P &p, quint16, R &r) { p.m_state.opaqueBack = r.U16() == 2; }},
        {WmfRecord::SetPolyFillMode, false,
         [](P &p, quint16, R &r) { p.m_state.fillRule = r.U16() == 2 ? Qt::WindingFill : Qt::OddEvenFill; }},
        {WmfRecord::SetRop2, false, [](P &p, quint16, R &r) { p.m_state.rop2 = r.U16(); }},
        {WmfRecord::SetTextCharExtra, false, [](P &p, quint16, R &r) { p.m_state.charExtra = r.S16(); }},
        {WmfRecord::SetTextAlign, false, [](P &p, quint16, R &r) { p.m_state.textAlign = r.U16(); }},
        {WmfRecord::SetBkColor, false, &PlayBy<&P::SetColour>},
        {WmfRecord::SetTextColor, false, &PlayBy<&P::SetColour>},
        // mapping
        {WmfRecord::SetMapMode, false, &PlayBy<&P::PlaySetMapping>},
        {WmfRecord::SetWindowOrg, false, &PlayBy<&P::PlaySetMapping>},
        {WmfRecord::SetWindowExt, false, &PlayBy<&P::PlaySetMapping>},
        {WmfRecord::SetViewportOrg, false, &PlayBy<&P::PlaySetMapping>},
        {WmfRecord::SetViewportExt, false, &PlayBy<&P::PlaySetMapping>},
        {WmfRecord::OffsetWindowOrg, false, &PlayBy<&P::PlaySetMapping>},
        {WmfRecord::OffsetViewportOrg, false, &PlayBy<&P::PlaySetMapping>},
        {WmfRecord::ScaleWindowExt, false, &PlayBy<&P::PlaySetMapping>},
        {WmfRecord::ScaleViewportExt, false, &PlayBy<&P::PlaySetMapping>},
        // clip
        {WmfRecord::IntersectClipRect, false, &PlayBy<&P::PlayClipRect>},
        {WmfRecord::ExcludeClipRect, false, &PlayBy<&P::PlayClipRect>},
        {WmfRecord::SelectClipRegion, false,
         [](P &p, quint16, R &r) { p.m_drawing.SelectClip(p.m_objects.At(r.U16())); }},
        {WmfRecord::OffsetClipRgn, false, &PlayBy<&P::PlayOffsetClip>},
        // objects
        {WmfRecord::CreatePenIndirect, false, &PlayBy<&P::PlayCreateObject>},
        {WmfRecord::CreateBrushIndirect, false, &PlayBy<&P::PlayCreateObject>},
        {WmfRecord::DibCreatePatternBrush, false, &PlayBy<&P::PlayCreateObject>},
        {WmfRecord::CreatePatternBrush, false, &PlayBy<&P::PlayCreateObject>},
        {WmfRecord::CreateFontIndirect, false, &PlayBy<&P::PlayCreateObject>},
        {WmfRecord::CreateRegion, false, &PlayBy<&P::PlayCreateObject>},
        {WmfRecord::CreatePalette, false, &PlayBy<&P::PlayCreateObject>},
        {WmfRecord::SelectObject, false, [](P &p, quint16, R &r) { p.SelectObject(r.U16()); }},
        {WmfRecord::DeleteObject, false, [](P &p, quint16, R &r) { p.DeleteObject(r.U16()); }},
        // shapes
        {WmfRecord::MoveTo, false, [](P &p, quint16, R &r) { p.m_state.position = r.YX(); }},
        {WmfRecord::LineTo, true, &PlayBy<&P::PlayLineTo>},
        {WmfRecord::Polyline, true, [](P &p, quint16, R &r) { p.DrawPolygon(false, r); }},
        {WmfRecord::Polygon, true, [](P &p, quint16, R &r) { p.DrawPolygon(true, r); }},
        {WmfRecord::PolyPolygon, true, [](P &p, quint16, R &r) { p.DrawPolyPolygon(r); }},
        {WmfRecord::Rectangle, true, &PlayBy<&P::PlayRectangle>},
        {WmfRecord::Ellipse, true, &PlayBy<&P::PlayRectangle>},
        {WmfRecord::RoundRect, true, &PlayBy<&P::PlayRoundRect>},
        {WmfRecord::Arc, true, &PlayBy<&P::DrawArc>},
        {WmfRecord::Pie, true, &PlayBy<&P::DrawArc>},
        {WmfRecord::Chord, true, &PlayBy<&P::DrawArc>},
        {WmfRecord::SetPixel, true, [](P &p, quint16, R &r) { p.SetPixel(r); }},
        {WmfRecord::FillRegion, true, &PlayBy<&P::PlayFillRegion>},
        {WmfRecord::FrameRegion, true, &PlayBy<&P::PlayFrameRegion>},
        {WmfRecord::PaintRegion, true, [](P &p, quint16, R &r) { p.FillRegion(r.U16(), p.m_state.brush); }},
        // bitmaps
        {WmfRecord::PatBlt, true, [](P &p, quint16, R &r) { p.PatBlt(r); }},
        {WmfRecord::StretchDib, true, &PlayBy<&P::StretchDib>},
        {WmfRecord::DibStretchBlt, true, &PlayBy<&P::StretchDib>},
        {WmfRecord::DibBitBlt, true, &PlayBy<&P::StretchDib>},
        {WmfRecord::SetDibToDev, true, &PlayBy<&P::StretchDib>},
        {WmfRecord::BitBlt, true, &PlayBy<&P::DeviceBitmapBlt>},
        {WmfRecord::StretchBlt, true, &PlayBy<&P::DeviceBitmapBlt>},
        // text
        {WmfRecord::TextOut, true, [](P &p, quint16, R &r) { p.TextOut(r); }},
        {WmfRecord::ExtTextOut, true, [](P &p, quint16, R &r) { p.ExtTextOut(r); }},
    };
    // Sorted once by function, for a look-up per record.
    static const std::vector<const RecordType *> sorted = [] {
        std::vector<const RecordType *> types;
        for (const RecordType &type : kTypes)
            types.push_back(&type);
        std::sort(types.begin(), types.end(),
                  [](const RecordType *a, const RecordType *b) { return a->function < b->function; });
        return types;
    }();
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), function,
                                        [](const RecordType *type, quint16 f) { return type->function < f; });
    return found != sorted.end() && (*found)->function == function ? *found : nullptr;
}

void WmfPlayer::SetColour(quint16 function, WmfParams &params)
{
    const quint32 colour = params.U32();
    if (params.Short())
        return;
    const QColor rgb(int(colour & 255), int(colour >> 8 & 255), int(colour >> 16 & 255));
    (function == WmfRecord::SetBkColor ? m_state.backColour : m_state.textColour) = rgb;
}

void WmfPlayer::PlaySetMapping(quint16 function, WmfParams &params)
{
    m_drawing.SetMapping(function, params);
}

void WmfPlayer::PlayClipRect(quint16 function, WmfParams &params)
{
    const QRectF rect = params.BottomRightTopLeft();
    if (!params.Short())
        m_drawing.ClipToRect(rect, function == WmfRecord::ExcludeClipRect);
}

void WmfPlayer::PlayOffsetClip(quint16, WmfParams &params)
{
    const QPointF offset = params.YX();
    if (m_state.clip && !params.Short()) {
        const QPoint moved = m_drawing.DeviceRect(QRectF(offset, QSizeF())).topLeft();
        m_drawing.SetClip(m_state.clip->translated(moved - m_drawing.DeviceRect(QRectF()).topLeft()));
    }
}

void WmfPlayer::PlayLineTo(quint16, WmfParams &params)
{
    const QPointF to = params.YX();
    if (params.Short())
        return;
    DrawPolyline(QPolygonF({m_state.position, to}));
    m_state.position = to;
}

void WmfPlayer::PlayRectangle(quint16 function, WmfParams &params)
{
    const QRectF rect = params.BottomRightTopLeft();
    if (params.Short())
        return;
    QPainterPath path;
    if (function == WmfRecord::Rectangle)
        path.addRect(rect.normalized());
    else
        path.addEllipse(rect.normalized());
    DrawPath(path, true, true);
}

void WmfPlayer::PlayRoundRect(quint16, WmfParams &params)
{
    const qreal height = params.S16();
    const qreal width = params.S16();
    const QRectF rect = params.BottomRightTopLeft();
    if (params.Short())
        return;
    QPainterPath path;
    path.addRoundedRect(rect.normalized(), std::abs(width) / 2, std::abs(height) / 2);
    DrawPath(path, true, true);
}

void WmfPlayer::PlayFrameRegion(quint16, WmfParams &params)
{
    const int region = params.U16();
    const WmfObject *brush = m_objects.At(params.U16(), WmfObject::Kind::Brush);
    const qreal height = params.S16();
    const qreal width = params.S16();
    if (!params.Short() && brush)
        FrameRegion(region, brush->brush, QSizeF(width, height));
}

void WmfPlayer::PlayFillRegion(quint16, WmfParams &params)
{
    const int region = params.U16();
    const WmfObject *brush = m_objects.At(params.U16(), WmfObject::Kind::Brush);
    if (!params.Short() && brush)
        FillRegion(region, brush->brush);
}
