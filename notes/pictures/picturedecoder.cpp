#include "notes/pictures/picturedecoder.h"

#include "notes/pictures/bitmap.h"
#include "notes/pictures/wmfplayer.h"

#include <QPainter>
#include <QtEndian>

#include <array>

namespace {

constexpr QByteArrayView kPngSignature("\x89PNG\r\n\x1a\n", 8);

quint32 Crc32(QByteArrayView bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ uchar(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Whether every chunk of a PNG file is there, whole and with its checksum
// right, from IHDR to IEND. libpng reports a cut or damaged file on the
// terminal before Qt hears of it; such a picture shows as an empty frame
// anyway, so it never gets that far.
bool IsWholePng(QByteArrayView bytes)
{
    constexpr qsizetype kChunkFrame = 12; // length, type, checksum
    qsizetype at = kPngSignature.size();
    bool first = true;
    while (bytes.size() - at >= kChunkFrame) {
        const auto length = qFromBigEndian<quint32>(bytes.data() + at);
        if (length > quint32(bytes.size() - at - kChunkFrame))
            return false;
        const QByteArrayView typeAndData = bytes.sliced(at + 4, 4 + qsizetype(length));
        if (qFromBigEndian<quint32>(bytes.data() + at + 8 + length) != Crc32(typeAndData))
            return false;
        const QByteArrayView type = typeAndData.first(4);
        if (first && type != "IHDR")
            return false;
        if (type == "IEND")
            return true;
        first = false;
        at += kChunkFrame + qsizetype(length);
    }
    return false;
}

std::optional<QImage> DecodeCompressed(QByteArrayView bytes, const char *format)
{
    if (bytes.startsWith(kPngSignature) && !IsWholePng(bytes))
        return std::nullopt;
    // A file's stated type is sometimes wrong; the image's own signature decides then.
    QImage image;
    if (!image.loadFromData(bytes, format) && !image.loadFromData(bytes))
        return std::nullopt;
    return image;
}

} // namespace

QImage EmptyFrame(QSize size, int lineWidth)
{
    constexpr QRgb kFrameColour = 0xffc8c8c8;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QColor colour = QColor::fromRgba(kFrameColour);
    painter.fillRect(0, 0, size.width(), lineWidth, colour);
    painter.fillRect(0, size.height() - lineWidth, size.width(), lineWidth, colour);
    painter.fillRect(0, 0, lineWidth, size.height(), colour);
    painter.fillRect(size.width() - lineWidth, 0, lineWidth, size.height(), colour);
    return image;
}

std::optional<QImage> DecodePicture(QByteArrayView bytes, PictureType type, QSize pixelSize,
                                    const PictureParams &params)
{
    if (bytes.isEmpty())
        return std::nullopt;
    switch (type) {
    case PictureType::Png:
        return DecodeCompressed(bytes, "PNG");
    case PictureType::Jpeg:
        return DecodeCompressed(bytes, "JPEG");
    case PictureType::Wmf:
        return WmfPlayer::Play(bytes, pixelSize, params.drawBudget, params.deadline, params.records);
    case PictureType::Dib:
        return Bitmap::DecodeDib(bytes);
    case PictureType::Wbitmap:
        return Bitmap::DecodeDeviceBitmap(bytes, params.bitmap);
    case PictureType::Emf:
        break;
    }
    return std::nullopt;
}
