#pragma once

#include <QByteArrayView>
#include <QPointF>
#include <QRectF>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>

// The record functions of a Windows metafile that the player knows.
namespace WmfRecord {
enum : quint16 {
    Eof = 0x0000,
    SaveDc = 0x001E,
    RealizePalette = 0x0035,
    SetPalEntries = 0x0037,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetRelAbs = 0x0105,
    SetPolyFillMode = 0x0106,
    SetStretchBltMode = 0x0107,
    SetTextCharExtra = 0x0108,
    RestoreDc = 0x0127,
    InvertRegion = 0x012A,
    PaintRegion = 0x012B,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    ResizePalette = 0x0139,
    DibCreatePatternBrush = 0x0142,
    SetLayout = 0x0149,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetTextJustification = 0x020A,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    OffsetClipRgn = 0x0220,
    FillRegion = 0x0228,
    SetMapperFlags = 0x0231,
    SelectPalette = 0x0234,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    FloodFill = 0x0419,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    FrameRegion = 0x0429,
    AnimatePalette = 0x0436,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    ExtFloodFill = 0x0548,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    Escape = 0x0626,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    BitBlt = 0x0922,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    StretchBlt = 0x0B23,
    DibStretchBlt = 0x0B41,
    SetDibToDev = 0x0D33,
    StretchDib = 0x0F43,
};
} // namespace WmfRecord

// Reads a record's parameters in order. Reading past the record's end gives
// zeros and marks the reader as short, so a damaged record is noticed once,
// by the caller, after it has read everything it needs.
class WmfParams
{
public:
    explicit WmfParams(QByteArrayView bytes)
        : m_bytes(bytes)
    { }

    quint16 U16()
    {
        if (!Has(2))
            return 0;
        const auto value = qFromLittleEndian<quint16>(m_bytes.data() + m_at);
        m_at += 2;
        return value;
    }
    qint16 S16() { return qint16(U16()); }
    quint32 U32()
    {
        const quint32 low = U16();
        return low | quint32(U16()) << 16;
    }
    quint8 U8()
    {
        if (!Has(1))
            return 0;
        return quint8(m_bytes[m_at++]);
    }
    // A point stored as y then x, the order most records use.
    QPointF YX()
    {
        const qreal y = S16();
        return QPointF(S16(), y);
    }
    QPointF XY()
    {
        const qreal x = S16();
        return QPointF(x, S16());
    }
    // A rectangle stored bottom, right, top, left.
    QRectF BottomRightTopLeft()
    {
        const qreal bottom = S16();
        const qreal right = S16();
        const qreal top = S16();
        const qreal left = S16();
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    QByteArrayView Bytes(qsizetype count)
    {
        if (count < 0 || !Has(count))
            return {};
        const QByteArrayView bytes = m_bytes.sliced(m_at, count);
        m_at += count;
        return bytes;
    }
    void Skip(qsizetype count) { Bytes(count); }
    QByteArrayView Rest() const { return m_bytes.sliced(std::min(m_at, m_bytes.size())); }
    qsizetype Remaining() const { return m_bytes.size() - m_at; }
    bool Short() const { return m_short; }

private:
    bool Has(qsizetype count)
    {
        if (m_bytes.size() - m_at >= count)
            return true;
        m_short = true;
        m_at = m_bytes.size();
        return false;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_short = false;
};
