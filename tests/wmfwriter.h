#pragma once

// Small metafiles and bitmaps made in the tests, byte by byte as writers
// store them.
#include "notes/pictures/wmfrecords.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QRgb>

#include <initializer_list>

// Builds a metafile record by record, as a writer stores it in RTF: a
// standard header (optionally after a placeable one), the records, the
// end-of-file record.
class WmfWriter
{
public:
    WmfWriter &Record(quint16 function, std::initializer_list<int> words)
    {
        return Record(function, Words(words));
    }
    WmfWriter &Record(quint16 function, const QByteArray &params)
    {
        QByteArray padded = params;
        if (padded.size() % 2)
            padded.append('\0');
        AppendU32(m_records, quint32(3 + padded.size() / 2));
        AppendU16(m_records, function);
        m_records += padded;
        return *this;
    }
    // The frame most pictures set up: anisotropic mapping of a window.
    WmfWriter &Window(int x, int y, int width, int height)
    {
        Record(WmfRecord::SetMapMode, {8});
        Record(WmfRecord::SetWindowOrg, {y, x});
        return Record(WmfRecord::SetWindowExt, {height, width});
    }
    WmfWriter &SolidBrush(QRgb colour)
    {
        return Record(WmfRecord::CreateBrushIndirect, {0, Low(colour), High(colour), 0});
    }
    WmfWriter &NullPen() { return Record(WmfRecord::CreatePenIndirect, {5, 0, 0, 0, 0}); }
    WmfWriter &Select(int index) { return Record(WmfRecord::SelectObject, {index}); }
    WmfWriter &Delete(int index) { return Record(WmfRecord::DeleteObject, {index}); }
    WmfWriter &Rect(quint16 function, int left, int top, int right, int bottom)
    {
        return Record(function, {bottom, right, top, left});
    }
    // Brush in slot 0, no pen in slot 1.
    WmfWriter &Paint(QRgb colour) { return SolidBrush(colour).Select(0).NullPen().Select(1); }

    QByteArray Bytes(const QRect &placeable = QRect()) const
    {
        QByteArray out;
        if (placeable.isValid()) {
            AppendU32(out, 0x9AC6CDD7);
            out += Words({0, placeable.left(), placeable.top(), placeable.right() + 1, placeable.bottom() + 1,
                          1440, 0, 0, 0});
        }
        out += Words({1, 9, 0x300});
        AppendU32(out, quint32(9 + m_records.size() / 2 + 3));
        out += Words({16});
        AppendU32(out, 64);
        out += Words({0});
        out += m_records;
        AppendU32(out, 3);
        AppendU16(out, 0);
        return out;
    }

    static QByteArray Words(std::initializer_list<int> words)
    {
        QByteArray out;
        for (int word : words)
            AppendU16(out, quint16(word));
        return out;
    }
    static void AppendU16(QByteArray &out, quint16 value)
    {
        out.append(char(value & 0xFF));
        out.append(char(value >> 8));
    }
    static void AppendU32(QByteArray &out, quint32 value)
    {
        AppendU16(out, quint16(value & 0xFFFF));
        AppendU16(out, quint16(value >> 16));
    }
    static int Low(QRgb colour) { return qRed(colour) | qGreen(colour) << 8; }
    static int High(QRgb colour) { return qBlue(colour); }

private:
    QByteArray m_records;
};

// A packed DIB: info header, colour table, rows as given (already padded).
inline QByteArray Dib(int width, int height, int bpp, const QList<QRgb> &palette, const QByteArray &bits,
                      int compression = 0)
{
    QByteArray out;
    WmfWriter::AppendU32(out, 40);
    WmfWriter::AppendU32(out, quint32(width));
    WmfWriter::AppendU32(out, quint32(height));
    WmfWriter::AppendU16(out, 1);
    WmfWriter::AppendU16(out, quint16(bpp));
    WmfWriter::AppendU32(out, quint32(compression));
    WmfWriter::AppendU32(out, quint32(bits.size()));
    WmfWriter::AppendU32(out, 0);
    WmfWriter::AppendU32(out, 0);
    WmfWriter::AppendU32(out, quint32(palette.size()));
    WmfWriter::AppendU32(out, 0);
    for (QRgb colour : palette) {
        out.append(char(qBlue(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qRed(colour)));
        out.append('\0');
    }
    return out + bits;
}
