// Bitmaps and block transfers of a metafile, with their raster operations.
// The image is opaque, so every ternary raster operation can be done as
// Windows does it, bit by bit: a mask drawn with one operation and the
// picture with another combine into the picture.
#include "notes/pictures/bitmap.h"
#include "notes/pictures/wmfplayer.h"
#include "notes/pictures/wmfrecords.h"

#include <QtEndian>

namespace {

constexpr quint32 kSrcCopy = 0x00CC0020;

// The ternary raster operation `code` on pattern, source and destination.
quint32 Rop3(quint8 code, quint32 pattern, quint32 source, quint32 destination)
{
    quint32 result = 0;
    for (int i = 0; i < 8; ++i) {
        if (code >> i & 1) {
            result |= (i & 4 ? pattern : ~pattern) & (i & 2 ? source : ~source)
                & (i & 1 ? destination : ~destination);
        }
    }
    return result;
}

bool UsesSource(quint8 code)
{
    return (code >> 2 & 0x33) != (code & 0x33);
}

bool UsesPattern(quint8 code)
{
    return (code >> 4 & 0x0F) != (code & 0x0F);
}

// Source rows of a bottom-up DIB count from its last row.
bool DibIsBottomUp(QByteArrayView dib)
{
    if (dib.size() < 12)
        return true;
    if (qFromLittleEndian<quint32>(dib.data()) < 40)
        return true; // the core header's height has no sign
    return qFromLittleEndian<qint32>(dib.data() + 8) >= 0;
}

std::optional<QImage> ReadDeviceBitmap(WmfParams &params)
{
    const auto format = Bitmap::DeviceBitmapLayout(params.Bytes(Bitmap::kDeviceBitmapHeaderSize));
    if (params.Short())
        return std::nullopt;
    return Bitmap::DecodeDeviceBitmap(params.Rest(), format);
}

// The source and destination of a block transfer. A stretching one gives
// both sizes, a plain one a single size; the form without a bitmap has one
// more word, between the source and the destination.
struct BlitRects
{
    QRect source;
    QRectF dest;
};

BlitRects ReadBlitRects(WmfParams &params, bool stretch, bool withoutBitmap)
{
    BlitRects rects;
    if (stretch) {
        const int height = params.S16();
        const int width = params.S16();
        rects.source = QRect(params.YX().toPoint(), QSize(width, height));
        if (withoutBitmap)
            params.Skip(2);
        const qreal destHeight = params.S16();
        const qreal destWidth = params.S16();
        rects.dest = QRectF(params.YX(), QSizeF(destWidth, destHeight));
    } else {
        const QPoint sourceAt = params.YX().toPoint();
        if (withoutBitmap)
            params.Skip(2);
        const int height = params.S16();
        const int width = params.S16();
        rects.source = QRect(sourceAt, QSize(width, height));
        rects.dest = QRectF(params.YX(), QSizeF(width, height));
    }
    return rects;
}

} // namespace

void WmfPlayer::PatBlt(WmfParams &params)
{
    const quint32 rop = params.U32();
    const qreal height = params.S16();
    const qreal width = params.S16();
    const QPointF at = params.YX();
    if (!params.Short())
        Blit(QRectF(at, QSizeF(width, height)), nullptr, QRect(), rop);
}

// StretchDIB, DIBStretchBlt, DIBBitBlt and SetDIBitsToDevice. The block
// transfers have a form without a bitmap, told apart by its size, which
// paints with the brush alone.
void WmfPlayer::StretchDib(quint16 function, WmfParams &params)
{
    const bool bitBlt = function == WmfRecord::DibBitBlt;
    const bool withoutBitmap = params.Remaining() == (bitBlt ? 18 : 22) && function != WmfRecord::StretchDib;
    quint32 rop = kSrcCopy;
    int colourUsage = 0;
    if (function != WmfRecord::SetDibToDev)
        rop = params.U32();
    if (function == WmfRecord::StretchDib || function == WmfRecord::SetDibToDev)
        colourUsage = params.U16();
    if (function == WmfRecord::SetDibToDev)
        params.Skip(4); // the scans given: the whole bitmap is drawn
    auto [source, dest] = ReadBlitRects(params, !bitBlt && function != WmfRecord::SetDibToDev, withoutBitmap);
    if (params.Short())
        return;
    if (withoutBitmap) {
        Blit(dest, nullptr, QRect(), rop);
        return;
    }
    const QByteArrayView dib = params.Rest();
    // A run-length bitmap may be far larger than its bytes.
    if (!m_surface.SpendDecoding(Bitmap::DibSize(dib, colourUsage == 1)))
        return;
    const std::optional<QImage> image = Bitmap::DecodeDib(dib, colourUsage == 1);
    if (!image)
        return;
    if (DibIsBottomUp(dib))
        source.moveTop(image->height() - source.top() - source.height());
    Blit(dest, &*image, source, rop);
}

// The old BitBlt and StretchBlt carry a device bitmap, or none.
void WmfPlayer::DeviceBitmapBlt(quint16 function, WmfParams &params)
{
    const bool stretch = function == WmfRecord::StretchBlt;
    const bool withoutBitmap = params.Remaining() == (stretch ? 22 : 18);
    const quint32 rop = params.U32();
    const auto [source, dest] = ReadBlitRects(params, stretch, withoutBitmap);
    if (params.Short())
        return;
    if (withoutBitmap) {
        Blit(dest, nullptr, QRect(), rop);
        return;
    }
    // A device bitmap is as large as its bytes say: decoded, then paid for.
    const std::optional<QImage> image = ReadDeviceBitmap(params);
    if (image && m_surface.SpendDecoding(image->size()))
        Blit(dest, &*image, source, rop);
}

void WmfPlayer::Blit(const QRectF &logicalDest, const QImage *source, QRect sourceRect, quint32 rop)
{
    const auto code = quint8(rop >> 16 & 0xFF);
    if (code == 0xAA || (UsesSource(code) && !source))
        return; // leaves the image as it is, or copies from it: nothing to show
    const bool mirrorX = (logicalDest.width() < 0) != (m_drawing.Transform().m11() < 0);
    const bool mirrorY = (logicalDest.height() < 0) != (m_drawing.Transform().m22() < 0);
    QRect device = m_drawing.DeviceRect(logicalDest) & m_surface.Image().rect();
    if (m_state.clip)
        device &= m_state.clip->boundingRect();
    // Bit by bit costs more than what the painter does.
    const bool painted = code == 0xCC || code == 0xF0;
    if (device.isEmpty() || !m_surface.Spend(device, painted ? 1 : 4))
        return;
    const QRectF deviceDest = m_drawing.Transform().mapRect(logicalDest.normalized());
    QImage part;
    if (source) {
        sourceRect = sourceRect.normalized() & source->rect();
        if (sourceRect.isEmpty())
            return;
        part = source->copy(sourceRect).mirrored(mirrorX, mirrorY);
    }
    ApplyClip();
    m_surface.Painter().setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (code == 0xCC) {
        m_surface.Painter().setRenderHint(QPainter::SmoothPixmapTransform, true);
        m_surface.Painter().drawImage(deviceDest, part);
        m_surface.Painter().setRenderHint(QPainter::SmoothPixmapTransform, false);
    } else if (code == 0xF0) {
        m_surface.Painter().fillRect(deviceDest, m_state.brush);
    } else {
        RasterOp(device, deviceDest, source ? &part : nullptr, code);
    }
}

// Combines source and brush with the image pixel by pixel inside `device`
// and the clip. Masks stay exact: the source is scaled without smoothing.
void WmfPlayer::RasterOp(const QRect &device, const QRectF &deviceDest, const QImage *source, quint8 rop3)
{
    QImage sourcePixels;
    if (source && UsesSource(rop3)) {
        sourcePixels = QImage(device.size(), QImage::Format_RGB32);
        sourcePixels.fill(Qt::black);
        QPainter painter(&sourcePixels);
        painter.drawImage(deviceDest.translated(-device.topLeft()), *source);
    }
    QImage patternPixels;
    if (UsesPattern(rop3)) {
        patternPixels = QImage(device.size(), QImage::Format_RGB32);
        patternPixels.fill(Qt::white);
        QPainter painter(&patternPixels);
        painter.setBrushOrigin(-device.topLeft());
        painter.fillRect(patternPixels.rect(), m_state.brush);
    }
    const QRegion area = m_state.clip ? *m_state.clip & device : QRegion(device);
    for (const QRect &rect : area) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_surface.Image().scanLine(y));
            const int row = y - device.top();
            const auto *sourceLine = sourcePixels.isNull()
                ? nullptr
                : reinterpret_cast<const QRgb *>(sourcePixels.constScanLine(row));
            const auto *patternLine = patternPixels.isNull()
                ? nullptr
                : reinterpret_cast<const QRgb *>(patternPixels.constScanLine(row));
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const int column = x - device.left();
                const quint32 s = sourceLine ? sourceLine[column] : 0;
                const quint32 p = patternLine ? patternLine[column] : 0;
                line[x] = Rop3(rop3, p, s, line[x]) | 0xFF000000;
            }
        }
    }
}
