#pragma once

#include <QByteArrayView>
#include <QImage>

#include <optional>

// Bitmaps as Windows stores them, turned into opaque RGB32 images. Every read
// stays inside the given bytes; oversized or short bitmaps give nothing.
namespace Bitmap {

// A packed device-independent bitmap: a BITMAPINFOHEADER (or the older core
// header, or a later larger one), its colour table and its bits; a leading
// BITMAPFILEHEADER is skipped. 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed, bit fields, RLE8 and RLE4; bottom-up and top-down rows.
// `paletteIndexes`: the colour table holds 16-bit indexes into the logical
// palette (a metafile's DIB_PAL_COLORS) rather than colours.
std::optional<QImage> DecodeDib(QByteArrayView bytes, bool paletteIndexes = false);

// The size a packed DIB's header states, checked against the caps as
// DecodeDib checks it, before its bits are decoded; empty when DecodeDib
// would give nothing for the header alone.
QSize DibSize(QByteArrayView bytes, bool paletteIndexes = false);

// The layout of a device-dependent bitmap, as the file states it.
struct DeviceBitmap
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 1;
    int planes = 1;
    int widthBytes = 0; // 0: rows padded to 16 bits, as device bitmaps are
};

// The bytes a metafile gives a device bitmap's layout in (a BITMAP16 up to its
// bits): its type, width, height, bytes a row, planes and bits per pixel.
inline constexpr qsizetype kDeviceBitmapHeaderSize = 10;

// The layout those bytes state; nothing to decode when they are fewer.
DeviceBitmap DeviceBitmapLayout(QByteArrayView header);

// A device-dependent bitmap: rows top-down, no colour table (monochrome is
// black and white, 4 and 8 bits use the standard VGA colours).
std::optional<QImage> DecodeDeviceBitmap(QByteArrayView bits, const DeviceBitmap &format);

} // namespace Bitmap
