#include "notes/rtf/rtfpicturedecoder.h"

#include "notes/rtf/rtfbitmap.h"
#include "notes/rtf/wmfplayer.h"

namespace {

std::optional<QImage> DecodeCompressed(QByteArrayView bytes, const char *format)
{
    // A file's stated type is sometimes wrong; the image's own signature decides then.
    QImage image;
    if (!image.loadFromData(bytes, format) && !image.loadFromData(bytes))
        return std::nullopt;
    return image;
}

} // namespace

std::optional<QImage> DecodeRtfPicture(QByteArrayView bytes, RtfPictureType type, QSize pixelSize,
                                       const RtfPictureParams &params)
{
    if (bytes.isEmpty())
        return std::nullopt;
    switch (type) {
    case RtfPictureType::Png:
        return DecodeCompressed(bytes, "PNG");
    case RtfPictureType::Jpeg:
        return DecodeCompressed(bytes, "JPEG");
    case RtfPictureType::Wmf:
        return WmfPlayer::Play(bytes, pixelSize, params.drawBudget);
    case RtfPictureType::Dib:
        return RtfBitmap::DecodeDib(bytes);
    case RtfPictureType::Wbitmap: {
        RtfBitmap::DeviceBitmap format;
        format.width = params.width;
        format.height = params.height;
        format.bitsPerPixel = params.bitsPerPixel;
        format.planes = params.planes;
        format.widthBytes = params.widthBytes;
        return RtfBitmap::DecodeDeviceBitmap(bytes, format);
    }
    case RtfPictureType::Emf:
        break;
    }
    return std::nullopt;
}
