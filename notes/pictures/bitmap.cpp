#include "notes/pictures/bitmap.h"

#include "notes/pictures/picturelimits.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Little-endian reads that give 0 past the end; callers check sizes first.
quint32 U32(QByteArrayView bytes, qsizetype at)
{
    if (at < 0 || at + 4 > bytes.size())
        return 0;
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

quint16 U16(QByteArrayView bytes, qsizetype at)
{
    if (at < 0 || at + 2 > bytes.size())
        return 0;
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

// The colours of a 16-colour VGA display, which device bitmaps and palette
// indexes without a palette fall back to.
QRgb VgaColour(int index)
{
    static constexpr std::array<QRgb, 16> kColours
        = {0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
           0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
    if (index >= 0 && index < 16)
        return kColours[size_t(index)];
    const int grey = std::clamp(index, 0, 255);
    return qRgb(grey, grey, grey);
}

enum Compression : quint32 { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5 };

struct DibHeader
{
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    quint32 compression = kRgb;
    std::array<quint32, 3> masks {};
    std::vector<QRgb> palette;
    QByteArrayView bits;
};

bool SizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= PictureLimit::kMaxBitmapSide
        && height <= PictureLimit::kMaxBitmapSide && width * height <= PictureLimit::kMaxBitmapPixels;
}

bool ReadPalette(QByteArrayView bytes, qsizetype at, qint64 entries, int entrySize, bool indexes,
                 DibHeader &header)
{
    if (at + entries * entrySize > bytes.size())
        return false;
    const qint64 kept = std::min<qint64>(entries, 256);
    header.palette.reserve(size_t(kept));
    for (qint64 i = 0; i < kept; ++i) {
        const qsizetype entry = at + i * entrySize;
        if (indexes) {
            header.palette.push_back(VgaColour(U16(bytes, entry)));
        } else {
            const auto *p = reinterpret_cast<const uchar *>(bytes.data() + entry);
            header.palette.push_back(qRgb(p[2], p[1], p[0]));
        }
    }
    return true;
}

std::optional<DibHeader> ReadHeader(QByteArrayView bytes, bool paletteIndexes)
{
    DibHeader header;
    const quint32 headerSize = U32(bytes, 0);
    qsizetype at = 0;
    int entrySize = paletteIndexes ? 2 : 4;
    qint64 colours = 0;
    if (headerSize == 12 && bytes.size() >= 12) {
        header.width = U16(bytes, 4);
        header.height = U16(bytes, 6);
        header.bitsPerPixel = U16(bytes, 10);
        entrySize = paletteIndexes ? 2 : 3;
        at = 12;
    } else if (headerSize >= 40 && headerSize <= 1024 && headerSize <= quint32(bytes.size())) {
        header.width = qint32(U32(bytes, 4));
        header.height = qint32(U32(bytes, 8));
        header.bitsPerPixel = U16(bytes, 14);
        header.compression = U32(bytes, 16);
        colours = U32(bytes, 32);
        at = headerSize;
        if (header.compression == kBitFields) {
            // The masks follow a plain info header and sit inside the larger ones.
            const qsizetype masksAt = headerSize >= 52 ? 40 : at;
            if (masksAt + 12 > bytes.size())
                return std::nullopt;
            for (int i = 0; i < 3; ++i)
                header.masks[size_t(i)] = U32(bytes, masksAt + qsizetype(4) * i);
            if (headerSize < 52)
                at += 12;
        }
    } else {
        return std::nullopt;
    }
    if (header.height < 0) {
        header.topDown = true;
        header.height = -header.height;
    }
    if (!SizeAllowed(header.width, header.height))
        return std::nullopt;
    if (colours == 0 && header.bitsPerPixel <= 8)
        colours = qint64(1) << header.bitsPerPixel;
    if (colours > 65536 || !ReadPalette(bytes, at, colours, entrySize, paletteIndexes, header))
        return std::nullopt;
    at += colours * entrySize;
    header.bits = bytes.sliced(at);
    return header;
}

QRgb PaletteColour(const DibHeader &header, int index)
{
    if (index >= 0 && size_t(index) < header.palette.size())
        return header.palette[size_t(index)];
    return header.palette.empty() ? VgaColour(index) : header.palette.front();
}

// The value of `mask`'s bits in `pixel`, scaled to 0..255.
int MaskedChannel(quint32 pixel, quint32 mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    const quint32 max = mask >> shift;
    return int(quint64((pixel & mask) >> shift) * 255 / max);
}

QRgb DirectColour(const DibHeader &header, quint32 pixel)
{
    if (header.compression == kBitFields) {
        return qRgb(MaskedChannel(pixel, header.masks[0]), MaskedChannel(pixel, header.masks[1]),
                    MaskedChannel(pixel, header.masks[2]));
    }
    if (header.bitsPerPixel == 16) {
        const auto five = [](quint32 v) { return int((v & 31) * 255 / 31); };
        return qRgb(five(pixel >> 10), five(pixel >> 5), five(pixel));
    }
    return qRgb(int(pixel >> 16 & 255), int(pixel >> 8 & 255), int(pixel & 255));
}

// One row of `width` pixels from `row`, which holds at least their bits.
void DecodeRow(const DibHeader &header, const uchar *row, QRgb *out)
{
    const int bpp = header.bitsPerPixel;
    for (qint64 x = 0; x < header.width; ++x) {
        if (bpp <= 8) {
            const qint64 bit = x * bpp;
            const int shift = 8 - bpp - int(bit % 8);
            out[x] = PaletteColour(header, row[bit / 8] >> shift & ((1 << bpp) - 1));
        } else if (bpp == 16) {
            out[x] = DirectColour(header, qFromLittleEndian<quint16>(row + 2 * x));
        } else if (bpp == 24) {
            const uchar *p = row + 3 * x;
            out[x] = qRgb(p[2], p[1], p[0]);
        } else {
            out[x] = DirectColour(header, qFromLittleEndian<quint32>(row + 4 * x));
        }
    }
}

int RowIndex(const DibHeader &header, qint64 fileRow)
{
    return int(header.topDown ? fileRow : header.height - 1 - fileRow);
}

std::optional<QImage> DecodeUncompressed(const DibHeader &header)
{
    const int bpp = header.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return std::nullopt;
    if (header.compression == kBitFields && bpp != 16 && bpp != 32)
        return std::nullopt;
    const qint64 stride = (header.width * bpp + 31) / 32 * 4;
    if (stride * header.height > header.bits.size())
        return std::nullopt;
    QImage image(int(header.width), int(header.height), QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    const auto *bits = reinterpret_cast<const uchar *>(header.bits.data());
    for (qint64 row = 0; row < header.height; ++row)
        DecodeRow(header, bits + row * stride,
                  reinterpret_cast<QRgb *>(image.scanLine(RowIndex(header, row))));
    return image;
}

// Run-length encoded rows, bottom-up. Pixels the runs never reach keep the
// first palette colour; runs outside the bitmap are dropped.
std::optional<QImage> DecodeRunLength(const DibHeader &header)
{
    const bool four = header.compression == kRle4;
    if (header.bitsPerPixel != (four ? 4 : 8))
        return std::nullopt;
    // A run of 255 pixels takes two bytes: more pixels than that are a lie.
    if (header.width * header.height > (header.bits.size() + 2) * 256)
        return std::nullopt;
    QImage image(int(header.width), int(header.height), QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    image.fill(PaletteColour(header, 0));
    const auto *data = reinterpret_cast<const uchar *>(header.bits.data());
    const qsizetype size = header.bits.size();
    qint64 x = 0;
    qint64 y = 0;
    // Pixels are written straight into the row: setPixel costs ten times more.
    QRgb *row = nullptr;
    qint64 rowOf = -1;
    const auto put = [&](int index) {
        if (x < header.width && y < header.height) {
            if (rowOf != y) {
                row = reinterpret_cast<QRgb *>(image.scanLine(RowIndex(header, y)));
                rowOf = y;
            }
            row[x] = PaletteColour(header, index);
        }
        ++x;
    };
    qsizetype at = 0;
    while (at + 1 < size && y < header.height) {
        const int count = data[at];
        const int value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? (i % 2 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (at + 1 >= size)
                break;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {
            const qsizetype bytes = four ? (value + 1) / 2 : value;
            if (at + bytes > size)
                break;
            for (int i = 0; i < value; ++i)
                put(four ? (i % 2 ? data[at + i / 2] & 15 : data[at + i / 2] >> 4) : data[at + i]);
            at += (bytes + 1) / 2 * 2;
        }
    }
    return image;
}

} // namespace

QSize Bitmap::DibSize(QByteArrayView bytes, bool paletteIndexes)
{
    if (bytes.size() >= 14 && bytes[0] == 'B' && bytes[1] == 'M')
        bytes = bytes.sliced(14);
    const std::optional<DibHeader> header = ReadHeader(bytes, paletteIndexes);
    return header ? QSize(int(header->width), int(header->height)) : QSize();
}

std::optional<QImage> Bitmap::DecodeDib(QByteArrayView bytes, bool paletteIndexes)
{
    if (bytes.size() >= 14 && bytes[0] == 'B' && bytes[1] == 'M')
        bytes = bytes.sliced(14);
    std::optional<DibHeader> header = ReadHeader(bytes, paletteIndexes);
    if (!header)
        return std::nullopt;
    switch (header->compression) {
    case kRgb:
    case kBitFields:
        return DecodeUncompressed(*header);
    case kRle8:
    case kRle4:
        return DecodeRunLength(*header);
    case kJpeg:
    case kPng: {
        QImage image;
        if (!image.loadFromData(header->bits, header->compression == kPng ? "PNG" : "JPEG"))
            return std::nullopt;
        return image.convertToFormat(QImage::Format_RGB32);
    }
    default:
        return std::nullopt;
    }
}

Bitmap::DeviceBitmap Bitmap::DeviceBitmapLayout(QByteArrayView header)
{
    DeviceBitmap format;
    if (header.size() < kDeviceBitmapHeaderSize)
        return format;
    format.width = qint16(U16(header, 2));
    format.height = qint16(U16(header, 4));
    format.widthBytes = qint16(U16(header, 6));
    format.planes = quint8(header[8]);
    format.bitsPerPixel = quint8(header[9]);
    return format;
}

std::optional<QImage> Bitmap::DecodeDeviceBitmap(QByteArrayView bits, const DeviceBitmap &format)
{
    const int bpp = format.bitsPerPixel;
    if (format.planes != 1 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return std::nullopt;
    if (!SizeAllowed(format.width, format.height))
        return std::nullopt;
    const qint64 needed = (qint64(format.width) * bpp + 7) / 8;
    const qint64 stride
        = format.widthBytes > 0 ? format.widthBytes : (qint64(format.width) * bpp + 15) / 16 * 2;
    if (stride < needed || stride * format.height > bits.size())
        return std::nullopt;
    DibHeader header;
    header.width = format.width;
    header.height = format.height;
    header.topDown = true;
    header.bitsPerPixel = bpp;
    if (bpp == 1)
        header.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    QImage image(format.width, format.height, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    const auto *data = reinterpret_cast<const uchar *>(bits.data());
    for (int row = 0; row < format.height; ++row)
        DecodeRow(header, data + row * stride, reinterpret_cast<QRgb *>(image.scanLine(row)));
    return image;
}
