#pragma once

// Small hostile files: each is a shape that once kept the window busy for
// seconds or for ever, built byte for byte.
#include "tests/wmfwriter.h"

#include <QByteArray>

namespace HostileShape {

inline QByteArray Repeated(const QByteArray &piece, qsizetype count)
{
    QByteArray out;
    out.reserve(piece.size() * count);
    for (qsizetype i = 0; i < count; ++i)
        out += piece;
    return out;
}

inline QByteArray Rtf(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\n" + body + "}";
}

// A metafile picture 100 by 100 units (1,440 an inch) shown 30,720 twips
// wide and high.
inline QByteArray Picture(const QByteArray &placeable)
{
    return "{\\pict\\wmetafile8\\picw176\\pich176\\picwgoal30720\\pichgoal30720 " + placeable.toHex() + "}";
}

inline QByteArray Picture(const WmfWriter &wmf)
{
    return Picture(wmf.Bytes(QRect(0, 0, 100, 100)));
}

// A pen 32,767 units wide, selected.
inline WmfWriter WidePen()
{
    WmfWriter wmf;
    wmf.Record(WmfRecord::CreatePenIndirect, {0, 32767, 0, 0, 0}).Select(0);
    return wmf;
}

inline QByteArray WidePenLines(int count)
{
    WmfWriter wmf = WidePen();
    wmf.Record(WmfRecord::MoveTo, {50, 50});
    for (int i = 0; i < count; ++i)
        wmf.Record(WmfRecord::LineTo, {50 + (i + 1) % 2, 50 + (i + 1) % 2});
    return wmf.Bytes(QRect(0, 0, 100, 100));
}

inline QByteArray PointsOf(int count, int (*x)(int), int (*y)(int))
{
    QByteArray params = WmfWriter::Words({count});
    for (int i = 0; i < count; ++i)
        params += WmfWriter::Words({x(i), y(i)});
    return params;
}

inline QByteArray WidePenPolyline()
{
    WmfWriter wmf = WidePen();
    wmf.Record(WmfRecord::Polyline,
               PointsOf(
                   65535, [](int i) { return 50 + i % 2; }, [](int i) { return 50 + i % 2; }));
    return Rtf(Picture(wmf));
}

inline QByteArray WidePenShape()
{
    return Rtf("{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright30720\\shpbottom30720{\\sp{\\sn pib}{\\sv "
               "{\\pict\\wmetafile8\\picw176\\pich176\\picwgoal30720\\pichgoal30720 "
               + WidePenLines(2000).toHex() + "}}}}}");
}

inline QByteArray ZigzagPolygons()
{
    WmfWriter wmf;
    wmf.Paint(qRgb(200, 0, 0)).Record(WmfRecord::SetPolyFillMode, {2});
    for (int k = 0; k < 64; ++k)
        wmf.Record(WmfRecord::Polygon,
                   PointsOf(
                       65535, [](int i) { return i % 2 ? 100 : 0; }, [](int i) { return i * 100 / 65535; }));
    return Rtf(Picture(wmf));
}

inline QByteArray ManyRegions()
{
    QByteArray region = WmfWriter::Words({0, 6, 0, 0, 0, 256, 256, 0, 0, 100, 100});
    for (int scan = 0; scan < 256; ++scan)
        region += WmfWriter::Words({2, scan % 100, scan % 100 + 1, 0, 100, 2});
    WmfWriter wmf;
    for (int k = 0; k < 20'000; ++k)
        wmf.Record(WmfRecord::CreateRegion, region);
    return Rtf(Picture(wmf));
}

inline QByteArray TextAtNewExtents()
{
    WmfWriter wmf;
    wmf.Record(WmfRecord::SetMapMode, {8});
    for (int k = 0; k < 200'000; ++k) {
        wmf.Record(WmfRecord::SetWindowExt, {100 + k % 30'000, 100 + k % 30'000});
        wmf.Record(WmfRecord::TextOut, WmfWriter::Words({2}) + "ab" + WmfWriter::Words({10, 10}));
    }
    return Rtf(Picture(wmf));
}

// A 256-colour RLE bitmap of 4,096 by 4,096 pixels, stretched into the
// picture's 100 by 100 units.
inline QByteArray StretchedRleBitmap()
{
    QByteArray row;
    for (int run = 0; run < 16; ++run)
        row += QByteArray("\xff") + char(run);
    row += QByteArray("\x10\x01", 2) + QByteArray("\0\0", 2);
    QByteArray bits = Repeated(row, 4096) + QByteArray("\0\1", 2);
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette << qRgb(i, 255 - i, i / 2);
    return WmfWriter::Words({0x0020, 0x00CC, 0, 4096, 4096, 0, 0, 100, 100, 0, 0})
        + Dib(4096, 4096, 8, palette, bits, 1);
}

inline QByteArray RleStretches(int records)
{
    WmfWriter wmf;
    const QByteArray record = StretchedRleBitmap();
    for (int k = 0; k < records; ++k)
        wmf.Record(WmfRecord::StretchDib, record);
    return wmf.Bytes(QRect(0, 0, 100, 100));
}

inline QByteArray FarBlits()
{
    WmfWriter wmf;
    wmf.Paint(qRgb(0, 0, 200));
    for (int k = 0; k < 2000; ++k) {
        const int sign = k % 2 ? -1 : 1;
        // Without a bitmap, painted with the brush (PATCOPY).
        wmf.Record(WmfRecord::BitBlt, {0x0021, 0x00F0, 0, 0, 0, sign * 32767, sign * 32767, 0, 0});
        wmf.Record(WmfRecord::StretchBlt,
                   {0x0021, 0x00F0, sign * 32767, sign * 32767, 0, 0, 0, -sign * 32767, -sign * 32767, 0, 0});
    }
    return Rtf(Picture(wmf));
}

inline QByteArray MergedDownTable()
{
    QByteArray body = "\\trowd\\clvmgf\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\n";
    body += Repeated("\\trowd\\clvmrg\\cellx2000\\cellx4000\\pard\\intbl \\cell c\\cell\\row\n", 12'000);
    return Rtf(body);
}

inline QByteArray DeepListLabels()
{
    // Each of the 255 characters stands for the letter-numbered level's own number.
    const QByteArray text = "\\'ff" + Repeated("\\'01", 255);
    QByteArray numbers;
    for (int i = 1; i <= 255; ++i)
        numbers += "\\'" + QByteArray::number(i, 16).rightJustified(2, '0');
    const QByteArray lists
        = "{\\*\\listtable{\\list\\listtemplateid1"
          "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
          "{\\listlevel\\levelnfc3\\levelstartat780{\\leveltext"
        + text + ";}{\\levelnumbers" + numbers
        + ";}}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}";
    return Rtf(lists + Repeated("\\pard\\ls1\\ilvl0 a\\par\\pard\\ls1\\ilvl1 b\\par\n", 50'000));
}

inline QByteArray ManyFootnotes()
{
    return Rtf("\\aftnnrlc " + Repeated("\\chftn{\\footnote\\ftnalt x}\\par\n", 300'000));
}

} // namespace HostileShape
