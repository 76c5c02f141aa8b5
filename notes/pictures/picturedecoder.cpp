#include "notes/pictures/picturedecoder.h"

#include "notes/pictures/bitmap.h"
#include "notes/pictures/wmfplayer.h"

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
        return WmfPlayer::Play(bytes, pixelSize, params.drawBudget);
    case PictureType::Dib:
        return Bitmap::DecodeDib(bytes);
    case PictureType::Wbitmap:
        return Bitmap::DecodeDeviceBitmap(bytes, params.bitmap);
    case PictureType::Emf:
        break;
    }
    return std::nullopt;
}
