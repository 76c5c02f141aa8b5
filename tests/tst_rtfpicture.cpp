/*
 * Builds metafiles, bitmaps and PNGs byte by byte, hands them to DecodePicture and checks the
 * resulting images by sampling single pixels or counting dark ones. Metafile cases are mostly
 * chains of WmfWriter calls whose bytes go through Render, which turns a failed decode into a null
 * image. Bitmap, PNG and budget cases call DecodePicture directly, because they need its optional
 * result or its PictureParams. Object slots matter throughout: records refer to pens, brushes,
 * fonts and regions by the order they were created in, so adding an object to a case shifts the
 * numbers that follow.
 */
#include "notes/pictures/picturedecoder.h"
#include "notes/pictures/picturelimits.h"
#include "notes/pictures/wmfplayer.h"
#include "notes/pictures/wmfrecords.h"
#include "tests/testimages.h"
#include "tests/wmfwriter.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

#include <initializer_list>

namespace {

// Colours are written with full alpha because QImage::pixel returns 0xff in the top byte for
// opaque pixels, so a decoder that let transparency through would fail these exact comparisons.
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kGreen = 0xff00ff00;

// A StretchDIB record's parameters drawing all of `dib` into a rectangle.
QByteArray StretchDibParams(quint32 rop, const QRect &dest, QSize source, const QByteArray &dib)
{
    // The operation goes in as 32 bits, low word first. The words after it run in the reverse
    // order of the drawing call's arguments: colour usage, source height and width, source y and
    // x, then destination height, width, top and left. Swapping a pair would go unnoticed with the
    // square sizes used here.
    QByteArray params;
    WmfWriter::AppendU32(params, rop);
    params += WmfWriter::Words(
        {0, source.height(), source.width(), 0, 0, dest.height(), dest.width(), dest.top(), dest.left()});
    return params + dib;
}

// A red 8 by 8 device bitmap as a metafile stores one: its type, size, bytes
// a row, planes and bits per pixel, then `gap` bytes, then its rows.
QByteArray RedDeviceBitmap(int gap = 0)
{
    // A row is 8 pixels of 3 bytes, hence 24 bytes, which is already even and needs no padding.
    // The two-byte literal gives one plane and 0x18 = 24 bits. The rows are 64 pixels stored blue,
    // green, red, so 00 00 ff is pure red. Explicit lengths are needed because the literals
    // contain zero bytes.
    return WmfWriter::Words({0, 8, 8, 24}) + QByteArray("\x01\x18", 2) + QByteArray(gap, '\0')
        + QByteArray("\0\0\xff", 3).repeated(64);
}

// The default size of 100 by 100 matches the window most cases set, so one logical unit is one
// pixel and the coordinates in a record can be read directly as sample points.
QImage Render(const QByteArray &wmf, QSize size = QSize(100, 100))
{
    // A picture that was refused comes back as a null image, so callers check isNull() or the size
    // before trusting a sampled pixel.
    const std::optional<QImage> image = DecodePicture(wmf, PictureType::Wmf, size);
    return image ? *image : QImage();
}

// The number of pixels in `rect` darker than mid-grey.
int DarkPixels(const QImage &image, const QRect &rect)
{
    // QRect::bottom() and right() are the last row and column inside the rectangle, so the
    // inclusive loops cover it exactly: QRect(0, 40, 100, 60) visits rows 40 to 99. The rectangle
    // must lie within the image, since pixel() is not valid outside it. Pure red and blue count as
    // dark too, with greys of 87 and 39.
    int dark = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    }
    return dark;
}

} // namespace

// The class has no data members, so no test depends on what another left behind and each can be
// run on its own by name.
class TestRtfPicture : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: it calls the data slot
    // first, then runs the test once for each row added there. The pair of names must stay in
    // step, or the test runs without its rows and QFETCH fails.
    void mapsTheFrameOntoTheImage_data();
    void mapsTheFrameOntoTheImage();
    void drawsShapes_data();
    void drawsShapes();
    void clips_data();
    void clips();
    void reusesTheLowestFreeSlot();
    void framesARegion();
    void maskThenImageShowsTheImage_data();
    void maskThenImageShowsTheImage();
    void patBltRasterOperations_data();
    void patBltRasterOperations();
    void drawsText();
    void drawsLargeTextAtItsOwnSize();
    void drawsSymbolFontText_data();
    void drawsSymbolFontText();
    void spacesTextByItsDxArray();
    void opaqueTextRectangleIsFilled();
    void damagedMetafiles_data();
    void damagedMetafiles();
    void truncatedMetafileKeepsWhatWasDrawn();
    void drawingStopsWhenItsBudgetIsSpent();
    void picturesShareTheirDocumentsBudget();
    void costlyShapesAreLeftOut_data();
    void costlyShapesAreLeftOut();
    void widePensPayForTheirReach();
    void imageSizeIsCapped();
    void manySavesStayPaired();
    void decodesDibs_data();
    void decodesDibs();
    void rejectsBadDibs_data();
    void rejectsBadDibs();
    void decodesDeviceBitmaps();
    void decodesCompressedPicturesAsBefore();
    void brokenPngSaysNothingOnTheTerminal_data();
    void brokenPngSaysNothingOnTheTerminal();
    void rendersRealMetafiles_data();
    void rendersRealMetafiles();
};

// Window records, viewport records and a placeable header each give the frame;
// a red rectangle covering the left half of the frame must land there.
void TestRtfPicture::mapsTheFrameOntoTheImage_data()
{
    // The helpers Window and Rect take x before y, while a raw Record list holds the words as
    // stored, often y before x. The rows below mix both, so check which one a line uses before
    // changing its numbers.
    QTest::addColumn<QByteArray>("wmf");
    QTest::addColumn<QSize>("size");

    QTest::newRow("window at the origin")
        << WmfWriter().Window(0, 0, 1000, 500).Paint(kRed).Rect(WmfRecord::Rectangle, 0, 0, 500, 500).Bytes()
        << QSize(200, 100);
    QTest::newRow("window moved away from the origin") << WmfWriter()
                                                              .Window(300, -200, 1000, 500)
                                                              .Paint(kRed)
                                                              .Rect(WmfRecord::Rectangle, 300, -200, 800, 300)
                                                              .Bytes()
                                                       << QSize(200, 100);
    // The origin is y = 500 and the height is negative, so y = 500 lands on the image's top row
    // and y = 0 on its bottom one. The rectangle is the same as in the first row because it spans
    // the full height either way.
    QTest::newRow("window flipped: y grows upwards") << WmfWriter()
                                                            .Window(0, 500, 1000, -500)
                                                            .Paint(kRed)
                                                            .Rect(WmfRecord::Rectangle, 0, 0, 500, 500)
                                                            .Bytes()
                                                     << QSize(200, 100);
    // The viewport extent is stored height first: 50 high and 100 wide. That has the same 2:1
    // shape as the window and the requested image, so the red half still ends at x = 100.
    QTest::newRow("viewport gives the frame") << WmfWriter()
                                                     .Window(0, 0, 1000, 500)
                                                     .Record(WmfRecord::SetViewportOrg, {0, 0})
                                                     .Record(WmfRecord::SetViewportExt, {50, 100})
                                                     .Paint(kRed)
                                                     .Rect(WmfRecord::Rectangle, 0, 0, 500, 500)
                                                     .Bytes()
                                              << QSize(200, 100);
    // The offset moves the origin to x = 100 and the scale multiplies both extents by 2/1, giving
    // a window of 2000 by 1000. The rectangle's left edge maps to (100 - 100) / 2000 * 200 = 0 and
    // its right edge to (1100 - 100) / 2000 * 200 = 100, the left half again.
    QTest::newRow("window offset and scaled after the frame is set")
        << WmfWriter()
               .Window(0, 0, 1000, 500)
               .Record(WmfRecord::OffsetWindowOrg, {0, 100})
               .Record(WmfRecord::ScaleWindowExt, {1, 2, 1, 2})
               .Paint(kRed)
               .Rect(WmfRecord::Rectangle, 100, 0, 1100, 1000)
               .Bytes()
        << QSize(200, 100);
    // With no window records, the bounds passed to Bytes are what gives the frame. In a frame of
    // 100 by 50 the rectangle to x = 50 is the left half.
    QTest::newRow("placeable header without window records")
        << WmfWriter().Paint(kRed).Rect(WmfRecord::Rectangle, 0, 0, 50, 50).Bytes(QRect(0, 0, 100, 50))
        << QSize(200, 100);
}

// The red half must end at x = 100. One pair of samples sits in the middle of each half, the other
// near opposite corners, where a frame that is shifted or scaled wrongly shows first.
void TestRtfPicture::mapsTheFrameOntoTheImage()
{
    QFETCH(QByteArray, wmf);
    QFETCH(QSize, size);
    const QImage image = Render(wmf, size);
    QCOMPARE(image.size(), size);
    QCOMPARE(image.pixel(50, 50), kRed);
    QCOMPARE(image.pixel(5, 5), kRed);
    QCOMPARE(image.pixel(150, 50), kWhite);
    QCOMPARE(image.pixel(195, 95), kWhite);
}

void TestRtfPicture::drawsShapes_data()
{
    QTest::addColumn<QByteArray>("wmf");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");

    // A fresh writer is returned on each call, so records added for one row don't leak into the
    // next.
    const auto paint = [] { return WmfWriter().Window(0, 0, 100, 100).Paint(kRed); };
    // The point (14, 14) is inside the bounding box but about 51 units from the centre, past the
    // radius of 40, so a plain rectangle drawn in place of the ellipse fails.
    QTest::newRow("ellipse") << paint().Rect(WmfRecord::Ellipse, 10, 10, 90, 90).Bytes() << QPoint(50, 50)
                             << QPoint(14, 14);
    // The words are the corner ellipse's height and width, then bottom, right, top and left.
    // Corners have a radius of 20 around (30, 30), and (11, 11) is about 27 away, so it stays
    // white, while (50, 12) lies under the straight top edge.
    QTest::newRow("round rectangle") << paint().Record(WmfRecord::RoundRect, {40, 40, 90, 90, 10, 10}).Bytes()
                                     << QPoint(50, 12) << QPoint(11, 11);
    // A count of three is followed by the points, x before y here. The triangle's long side is x +
    // y = 100, so (20, 20) is inside and (80, 80) is beyond it.
    QTest::newRow("polygon") << paint().Record(WmfRecord::Polygon, {3, 0, 0, 100, 0, 0, 100}).Bytes()
                             << QPoint(20, 20) << QPoint(80, 80);
    // Alternate filling leaves the inner square of two nested ones empty.
    QTest::newRow("poly-polygon with a hole")
        << paint()
               .Record(WmfRecord::PolyPolygon,
                       {2, 4, 4, 0, 0, 100, 0, 100, 100, 0, 100, 30, 30, 70, 30, 70, 70, 30, 70})
               .Bytes()
        << QPoint(10, 50) << QPoint(50, 50);
    // Both squares run in the same direction, so a point in the inner one has a winding number of
    // 2 and is filled under this mode, where alternate filling counts two crossings and leaves it
    // empty. The negative outside point means there is no white pixel to check.
    QTest::newRow("winding fill closes the hole")
        << paint()
               .Record(WmfRecord::SetPolyFillMode, {2})
               .Record(WmfRecord::PolyPolygon,
                       {2, 4, 4, 0, 0, 100, 0, 100, 100, 0, 100, 30, 30, 70, 30, 70, 70, 30, 70})
               .Bytes()
        << QPoint(50, 50) << QPoint(-1, -1);
    // Counter-clockwise from 3 o'clock to 12 o'clock: the upper right quarter.
    QTest::newRow("pie") << paint().Record(WmfRecord::Pie, {0, 50, 50, 100, 100, 100, 0, 0}).Bytes()
                         << QPoint(70, 30) << QPoint(30, 70);
    // The words are those of the pie: end point, start point, then the box, y before x in each.
    // The chord cuts straight from (100, 50) to (50, 0). The point (55, 45) would be red in the
    // pie but lies on the centre's side of that line, so it tells the two shapes apart.
    QTest::newRow("chord") << paint().Record(WmfRecord::Chord, {0, 50, 50, 100, 100, 100, 0, 0}).Bytes()
                           << QPoint(80, 20) << QPoint(55, 45);
    // A square filled with the pattern brush a DibCreatePatternBrush record makes of `params`.
    const auto patterned = [](const QByteArray &params) {
        // The brush takes slot 0 and the null pen slot 1, so the two Select calls must keep these
        // numbers if the order of creation changes. The rectangle stops at 60, which leaves (80,
        // 80) white.
        return WmfWriter()
            .Window(0, 0, 100, 100)
            .Record(WmfRecord::DibCreatePatternBrush, params)
            .Select(0)
            .NullPen()
            .Select(1)
            .Rect(WmfRecord::Rectangle, 0, 0, 60, 60)
            .Bytes();
    };
    // The first word says what kind of bitmap follows, 5 here and 3 in the next row. A one-bit row
    // of 8 pixels takes 1 byte and is padded to 4, hence 32 bytes for 8 rows. Every bit is zero
    // and so picks the first palette entry, red.
    QTest::newRow("DIB pattern brush")
        << patterned(WmfWriter::Words({5, 0}) + Dib(8, 8, 1, {kRed, kBlue}, QByteArray(32, '\0')))
        << QPoint(30, 30) << QPoint(80, 80);
    QTest::newRow("pattern brush of a device bitmap")
        << patterned(WmfWriter::Words({3, 0}) + RedDeviceBitmap(4)) << QPoint(30, 30) << QPoint(80, 80);
    // Unlike the StretchDIB parameters, these have no colour usage word: the operation's low and
    // high words are followed straight away by the source height and width. The 8 by 8 bitmap is
    // enlarged to 60 by 60 at the origin.
    QTest::newRow("device bitmap stretched")
        << WmfWriter()
               .Window(0, 0, 100, 100)
               .Record(WmfRecord::StretchBlt,
                       WmfWriter::Words({0x20, 0xCC, 8, 8, 0, 0, 60, 60, 0, 0}) + RedDeviceBitmap())
               .Bytes()
        << QPoint(30, 30) << QPoint(80, 80);
    // Both positions are stored y first, so the line runs from (0, 50) to (100, 50). The pen is 10
    // wide and covers about y = 45 to 55, which leaves (50, 20) untouched.
    QTest::newRow("line from the current position")
        << WmfWriter()
               .Window(0, 0, 100, 100)
               .Record(WmfRecord::CreatePenIndirect, {0, 10, 0, WmfWriter::Low(kRed), WmfWriter::High(kRed)})
               .Select(0)
               .Record(WmfRecord::MoveTo, {50, 0})
               .Record(WmfRecord::LineTo, {50, 100})
               .Bytes()
        << QPoint(50, 50) << QPoint(50, 20);
    QTest::newRow("polyline") << WmfWriter()
                                     .Window(0, 0, 100, 100)
                                     .Record(WmfRecord::CreatePenIndirect,
                                             {0, 10, 0, WmfWriter::Low(kRed), WmfWriter::High(kRed)})
                                     .Select(0)
                                     .Record(WmfRecord::Polyline, {3, 0, 50, 100, 50, 100, 100})
                                     .Bytes()
                              << QPoint(30, 50) << QPoint(30, 80);
}

void TestRtfPicture::drawsShapes()
{
    QFETCH(QByteArray, wmf);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    const QImage image = Render(wmf);
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixel(inside), kRed);
    // A negative x marks a row whose shape leaves no pixel to check for white.
    if (outside.x() >= 0)
        QCOMPARE(image.pixel(outside), kWhite);
}

// Each case fills the whole frame red after setting up its clip.
void TestRtfPicture::clips_data()
{
    QTest::addColumn<QByteArray>("wmf");
    QTest::addColumn<QPoint>("red");
    QTest::addColumn<QPoint>("white");

    // Paint takes slots 0 and 1, so the first object a case adds afterwards is in slot 2, the
    // number the region cases select.
    const auto start = [] { return WmfWriter().Window(0, 0, 100, 100).Paint(kRed); };
    // The writer is taken by non-const reference because the closing rectangle is appended to it.
    // That is why each case is first stored in a named variable: a temporary could not be passed
    // here.
    const auto fill
        = [](WmfWriter &writer) { return writer.Rect(WmfRecord::Rectangle, 0, 0, 100, 100).Bytes(); };
    WmfWriter intersect = start().Rect(WmfRecord::IntersectClipRect, 0, 0, 50, 100);
    QTest::newRow("intersect") << fill(intersect) << QPoint(25, 50) << QPoint(75, 50);
    WmfWriter exclude = start().Rect(WmfRecord::ExcludeClipRect, 40, 40, 60, 60);
    QTest::newRow("exclude") << fill(exclude) << QPoint(20, 20) << QPoint(50, 50);
    // The order counts: the clip is narrowed to the left half, then its upper part is cut out,
    // which leaves x 0 to 50 and y 50 to 100. So (25, 75) is red and (25, 25) white.
    WmfWriter both = start()
                         .Rect(WmfRecord::IntersectClipRect, 0, 0, 50, 100)
                         .Rect(WmfRecord::ExcludeClipRect, 0, 0, 50, 50);
    QTest::newRow("intersect then exclude") << fill(both) << QPoint(25, 75) << QPoint(25, 25);
    // The word 65535, which is -1 as a signed 16-bit number, asks for the most recent save. That
    // save was made before the clip was set, so the fill reaches (75, 75).
    WmfWriter restored = start()
                             .Record(WmfRecord::SaveDc, {})
                             .Rect(WmfRecord::IntersectClipRect, 0, 0, 10, 10)
                             .Record(WmfRecord::RestoreDc, {quint16(-1)});
    QTest::newRow("restore brings back the unclipped state")
        << fill(restored) << QPoint(75, 75) << QPoint(-1, -1);
    // Going two saves back returns to the state with the clip at x = 50. The point (25, 75) shows
    // that the small 10 by 10 clip is gone, and (75, 75) that the wider one still holds.
    WmfWriter nested = start()
                           .Rect(WmfRecord::IntersectClipRect, 0, 0, 50, 100)
                           .Record(WmfRecord::SaveDc, {})
                           .Record(WmfRecord::SaveDc, {})
                           .Rect(WmfRecord::IntersectClipRect, 0, 0, 10, 10)
                           .Record(WmfRecord::RestoreDc, {quint16(-2)});
    QTest::newRow("restore two levels back") << fill(nested) << QPoint(25, 75) << QPoint(75, 75);
    // A positive number names a save counted from the first. Save 1 was made with no clip at all;
    // going back to save 2 instead would keep the clip at x = 50 and leave (75, 75) white.
    WmfWriter absolute = start()
                             .Record(WmfRecord::SaveDc, {})
                             .Rect(WmfRecord::IntersectClipRect, 0, 0, 50, 100)
                             .Record(WmfRecord::SaveDc, {})
                             .Rect(WmfRecord::IntersectClipRect, 0, 0, 10, 10)
                             .Record(WmfRecord::RestoreDc, {1});
    QTest::newRow("restore the first save by number") << fill(absolute) << QPoint(75, 75) << QPoint(-1, -1);
    // A region of one scan covering x 60..100, y 0..100, in slot 2.
    WmfWriter region
        = start()
              .Record(WmfRecord::CreateRegion, {0, 6, 0, 0, 0, 1, 0, 60, 0, 100, 100, 2, 0, 100, 60, 100, 2})
              .Record(WmfRecord::SelectClipRegion, {2});
    QTest::newRow("region") << fill(region) << QPoint(80, 50) << QPoint(30, 50);
    // The region has a scan count of zero and no scans after its bounds. Selecting it must drop
    // the 10 by 10 clip set just before, rather than clip everything away.
    WmfWriter cleared = start()
                            .Rect(WmfRecord::IntersectClipRect, 0, 0, 10, 10)
                            .Record(WmfRecord::CreateRegion, {0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                            .Record(WmfRecord::SelectClipRegion, {2});
    QTest::newRow("an empty region clears the clip") << fill(cleared) << QPoint(75, 75) << QPoint(-1, -1);
}

void TestRtfPicture::clips()
{
    QFETCH(QByteArray, wmf);
    QFETCH(QPoint, red);
    QFETCH(QPoint, white);
    const QImage image = Render(wmf);
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixel(red), kRed);
    if (white.x() >= 0)
        QCOMPARE(image.pixel(white), kWhite);
}

// FrameRegion draws the region's outline, as thick as it says, inside it.
void TestRtfPicture::framesARegion()
{
    // There is no Paint here, so the brush is in slot 0 and the region in slot 1. FrameRegion
    // names the region first, then the brush, then the band's height and width.
    const QByteArray wmf
        = WmfWriter()
              .Window(0, 0, 100, 100)
              .SolidBrush(kRed)
              .Record(WmfRecord::CreateRegion, {0, 6, 0, 0, 0, 1, 0, 20, 20, 80, 80, 2, 20, 80, 20, 80, 2})
              .Record(WmfRecord::FrameRegion, {1, 0, 10, 10})
              .Bytes();
    const QImage image = Render(wmf);
    QVERIFY(!image.isNull());
    // The region spans 20 to 80 with a band 10 thick, so 25 lies in the band on the left and at
    // the top. The centre must stay white because the region is not filled, and (10, 50) because
    // the band doesn't grow outwards.
    QCOMPARE(image.pixel(25, 50), kRed);
    QCOMPARE(image.pixel(50, 25), kRed);
    QCOMPARE(image.pixel(50, 50), kWhite);
    QCOMPARE(image.pixel(10, 50), kWhite);
}

// Slot 0 is freed and the next object goes there, not after the last one.
void TestRtfPicture::reusesTheLowestFreeSlot()
{
    // The null pen takes slot 0, the red brush 1 and the blue one 2. Deleting 1 frees that slot
    // and green takes it, while blue keeps its number. Selecting 1 then paints everything green,
    // and selecting 2 paints the right half blue.
    const QByteArray wmf = WmfWriter()
                               .Window(0, 0, 100, 100)
                               .NullPen()
                               .Select(0)
                               .SolidBrush(kRed)
                               .SolidBrush(kBlue)
                               .Delete(1)
                               .SolidBrush(kGreen)
                               .Select(1)
                               .Rect(WmfRecord::Rectangle, 0, 0, 100, 100)
                               .Select(2)
                               .Rect(WmfRecord::Rectangle, 50, 0, 100, 100)
                               .Bytes();
    const QImage image = Render(wmf);
    QCOMPARE(image.pixel(25, 50), kGreen);
    QCOMPARE(image.pixel(75, 50), kBlue);
}

// Pictures with transparent parts are stored as a mask and an image drawn
// one over the other; together they must show the image on white.
void TestRtfPicture::maskThenImageShowsTheImage_data()
{
    QTest::addColumn<QList<quint32>>("rops");
    QTest::addColumn<QList<bool>>("masks");

    // These are the standard raster operation codes. In the first row, AND with the mask blackens
    // the picture's pixel on the white page and OR puts the colour into it.
    constexpr quint32 srcAnd = 0x008800C6;
    constexpr quint32 srcPaint = 0x00EE0086;
    constexpr quint32 srcInvert = 0x00660046;
    QTest::newRow("mask AND, image OR") << QList<quint32> {srcAnd, srcPaint} << QList<bool> {true, false};
    // For the picture's pixel, white XOR blue gives yellow, AND with the mask's black gives black,
    // and XOR with blue gives blue. Around it the image is black, so both XORs change nothing, and
    // the mask's white keeps the page white.
    QTest::newRow("image XOR, mask AND, image XOR")
        << QList<quint32> {srcInvert, srcAnd, srcInvert} << QList<bool> {false, true, false};
}

void TestRtfPicture::maskThenImageShowsTheImage()
{
    // The two lists run in parallel: entry i of masks says which bitmap operation i draws, so they
    // must have equal lengths.
    QFETCH(QList<quint32>, rops);
    QFETCH(QList<bool>, masks);
    // 2x2 bitmaps, bottom-up: the top-left pixel is the picture's only one.
    // Mask: black where the picture is, white around. Image: blue on black.
    const QByteArray mask = Dib(2, 2, 1, {0xff000000, 0xffffffff}, QByteArray("\xC0\0\0\0\x40\0\0\0", 8));
    // A row is 2 pixels of 3 bytes, padded from 6 to 8. The first 8 bytes are the bottom row, all
    // black; the second 8 start with ff 00 00, which is blue in the stored order of blue, green,
    // red.
    const QByteArray picture = Dib(2, 2, 24, {},
                                   QByteArray("\0\0\0\0\0\0\0\0"
                                              "\xff\0\0\0\0\0\0\0",
                                              16));
    WmfWriter writer;
    writer.Window(0, 0, 100, 100);
    for (int i = 0; i < rops.size(); ++i) {
        writer.Record(
            WmfRecord::StretchDib,
            StretchDibParams(rops[i], QRect(0, 0, 100, 100), QSize(2, 2), masks[i] ? mask : picture));
    }
    const QImage image = Render(writer.Bytes());
    // Each source pixel is stretched over 50 by 50 image pixels, so the samples at 25 and 75 sit
    // in the middle of the four blocks.
    QCOMPARE(image.pixel(25, 25), kBlue);
    QCOMPARE(image.pixel(75, 25), kWhite);
    QCOMPARE(image.pixel(25, 75), kWhite);
    QCOMPARE(image.pixel(75, 75), kWhite);
}

void TestRtfPicture::patBltRasterOperations_data()
{
    QTest::addColumn<quint32>("rop");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("pattern copy") << quint32(0x00F00021) << kRed;
    QTest::newRow("blackness") << quint32(0x00000042) << QRgb(0xff000000);
    QTest::newRow("whiteness") << quint32(0x00FF0062) << kWhite;
    // Inverting blue, 0000ff, gives ffff00. In the next row the red pattern is XORed with the blue
    // already there: ff0000 ^ 0000ff = ff00ff.
    QTest::newRow("destination invert of blue") << quint32(0x00550009) << QRgb(0xffffff00);
    QTest::newRow("pattern invert: red over blue") << quint32(0x005A0049) << QRgb(0xffff00ff);
    QTest::newRow("no operation keeps blue") << quint32(0x00AA0029) << kBlue;
    // This operation copies a source, which PatBlt doesn't have. Drawing nothing is the expected
    // result, not a fill in the pattern's colour.
    QTest::newRow("a source operation without a source keeps blue") << quint32(0x00CC0020) << kBlue;
}

void TestRtfPicture::patBltRasterOperations()
{
    QFETCH(quint32, rop);
    QFETCH(QRgb, expected);
    // Blue covers the whole image before red is selected in slot 2, so each operation has a known
    // destination and a different pattern to combine.
    WmfWriter writer;
    writer.Window(0, 0, 100, 100).SolidBrush(kBlue).Select(0).NullPen().Select(1);
    writer.Rect(WmfRecord::Rectangle, 0, 0, 100, 100).SolidBrush(kRed).Select(2);
    // The operation is split into its low and high words, followed by height, width, y and x. Only
    // the upper left quarter is touched, which is why (75, 75) must still be blue whatever the
    // operation.
    writer.Record(WmfRecord::PatBlt, {int(rop & 0xFFFF), int(rop >> 16), 50, 50, 0, 0});
    const QImage image = Render(writer.Bytes());
    QCOMPARE(image.pixel(25, 25), expected);
    QCOMPARE(image.pixel(75, 75), kBlue);
}

namespace {

// A font of `height` logical units (negative: the em), in the given charset.
QByteArray FontParams(int height, int charset = 0, const QByteArray &face = "DejaVu Sans")
{
    // The stored font is 50 bytes: five words ending in the weight, three style bytes left off,
    // the charset, four more bytes, then the face name. The name is padded with zeros to 32 bytes
    // and cut if longer, so the record has a fixed size for any face.
    QByteArray params = WmfWriter::Words({height, 0, 0, 0, 700});
    params += QByteArray(3, '\0');
    params.append(char(charset));
    params += QByteArray(4, '\0');
    params += face.leftJustified(32, '\0', true);
    return params;
}

QByteArray TextOutParams(const QByteArray &text, int x, int y)
{
    // The count is the real length of the text, while the bytes are padded to an even number
    // because records are measured in 16-bit words. Without the pad, the position after an odd
    // text would be read one byte off. The position is stored y first.
    QByteArray params = WmfWriter::Words({int(text.size())});
    params += text;
    if (text.size() % 2)
        params.append('\0');
    return params + WmfWriter::Words({y, x});
}

} // namespace

void TestRtfPicture::drawsText()
{
    // Top-aligned text at (10, 10), 20 units high: ink below 10, none under 40.
    const QByteArray wmf = WmfWriter()
                               .Window(0, 0, 100, 100)
                               .Record(WmfRecord::CreateFontIndirect, FontParams(-20))
                               .Select(0)
                               .Record(WmfRecord::SetBkMode, {1})
                               .Record(WmfRecord::TextOut, TextOutParams("HHH", 10, 10))
                               .Bytes();
    const QImage image = Render(wmf);
    // The counts are loose lower bounds, since antialiasing and hinting change the exact number of
    // dark pixels. The checks for zero fix the text's place: nothing above y = 8 and nothing from
    // y = 40 down.
    QVERIFY(DarkPixels(image, QRect(10, 10, 60, 25)) > 50);
    QCOMPARE(DarkPixels(image, QRect(0, 0, 100, 8)), 0);
    QCOMPARE(DarkPixels(image, QRect(0, 40, 100, 60)), 0);

    // Baseline and centred alignment move the same text above and left of its point.
    const QByteArray centred = WmfWriter()
                                   .Window(0, 0, 100, 100)
                                   .Record(WmfRecord::CreateFontIndirect, FontParams(-20))
                                   .Select(0)
                                   .Record(WmfRecord::SetTextAlign, {24 | 6})
                                   .Record(WmfRecord::TextOut, TextOutParams("HHH", 50, 50))
                                   .Bytes();
    const QImage moved = Render(centred);
    // The baseline is at y = 50 and H has no descender, so the ink stands above it, with two rows
    // of slack before the empty zone begins at 52. Ink to the left of x = 45 shows the centring,
    // as text starting at x = 50 would leave that strip white.
    QVERIFY(DarkPixels(moved, QRect(30, 30, 40, 20)) > 50);
    QCOMPARE(DarkPixels(moved, QRect(0, 52, 100, 48)), 0);
    QVERIFY(DarkPixels(moved, QRect(0, 30, 45, 20)) > 0);
}

// Large text is drawn from a font of a nearby size, scaled: its letters
// are as tall as at their own size (523 px is drawn from 512 px, 2 % less).
void TestRtfPicture::drawsLargeTextAtItsOwnSize()
{
    // The window and the image are both 600 wide and high, so a font height of 523 units is also
    // 523 pixels and the measured rows can be compared with the font's own metrics.
    const QByteArray wmf = WmfWriter()
                               .Window(0, 0, 600, 600)
                               .Record(WmfRecord::CreateFontIndirect, FontParams(-523))
                               .Select(0)
                               .Record(WmfRecord::SetBkMode, {1})
                               .Record(WmfRecord::TextOut, TextOutParams("H", 10, 10))
                               .Bytes();
    const QImage image = Render(wmf, QSize(600, 600));
    // The first and last rows with any ink give the letter's height, both rows included. Both stay
    // at -1 when nothing was drawn, which the check on top catches.
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (DarkPixels(image, QRect(0, y, image.width(), 1)) > 0) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    // The weight must match the 700 that FontParams writes, or the metrics describe a different
    // face. A capital about 0.7 em tall loses roughly 8 rows if it is drawn at 512 px without
    // scaling, so the allowance of 2 tells the two apart.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setWeight(QFont::Bold);
    font.setPixelSize(523);
    const qreal height = QFontMetricsF(font).tightBoundingRect(QStringLiteral("H")).height();
    QVERIFY2(top >= 0 && qAbs(bottom - top + 1 - height) <= 2,
             qPrintable(QStringLiteral("ink %1 px tall, the letter %2").arg(bottom - top + 1).arg(height)));
}

void TestRtfPicture::drawsSymbolFontText_data()
{
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("Symbol: pi and delta") << QByteArray("Symbol") << QByteArray("pD");
    QTest::newRow("OpenSymbol: LibreOffice's bullet") << QByteArray("OpenSymbol") << QByteArray("\x95\x95");
}

// An equation picture's text in a symbol font shows the characters the font
// draws, whatever stands in for that font on this machine.
void TestRtfPicture::drawsSymbolFontText()
{
    QFETCH(QByteArray, face);
    QFETCH(QByteArray, text);
    // The charset argument of 2 is what differs from the other text cases. The check counts ink
    // and not shapes, because the outlines depend on the font that the machine supplies.
    const QByteArray wmf = WmfWriter()
                               .Window(0, 0, 100, 100)
                               .Record(WmfRecord::CreateFontIndirect, FontParams(-40, 2, face))
                               .Select(0)
                               .Record(WmfRecord::SetBkMode, {1})
                               .Record(WmfRecord::TextOut, TextOutParams(text, 10, 10))
                               .Bytes();
    QVERIFY(DarkPixels(Render(wmf), QRect(0, 0, 100, 100)) > 30);
}

// "II" with the second letter 60 units on: ink near 10 and 70, none between.
void TestRtfPicture::spacesTextByItsDxArray()
{
    // The words are y, x, the count and the options. The options are zero, so no rectangle follows
    // and the text comes next. Two letters need no padding.
    QByteArray params = WmfWriter::Words({10, 10, 2, 0});
    params += "II";
    // The first distance puts the second letter at 10 + 60 = 70. The last one only moves the end
    // of the text, as no letter follows it.
    params += WmfWriter::Words({60, 10});
    const QByteArray wmf = WmfWriter()
                               .Window(0, 0, 100, 100)
                               .Record(WmfRecord::CreateFontIndirect, FontParams(-30))
                               .Select(0)
                               .Record(WmfRecord::SetBkMode, {1})
                               .Record(WmfRecord::ExtTextOut, params)
                               .Bytes();
    const QImage image = Render(wmf);
    QVERIFY(DarkPixels(image, QRect(8, 10, 14, 30)) > 20);
    QVERIFY(DarkPixels(image, QRect(68, 10, 14, 30)) > 20);
    QCOMPARE(DarkPixels(image, QRect(30, 0, 30, 100)), 0);
}

void TestRtfPicture::opaqueTextRectangleIsFilled()
{
    // The options word is not zero here, so four words for the rectangle stand between it and the
    // text: left, top, right and bottom, x first. The single letter then needs a padding byte.
    QByteArray params = WmfWriter::Words({10, 10, 1, 0x0006, 0, 0, 50, 100});
    params += "W";
    params.append('\0');
    const QByteArray wmf = WmfWriter()
                               .Window(0, 0, 100, 100)
                               .Record(WmfRecord::SetBkColor, {WmfWriter::Low(kRed), WmfWriter::High(kRed)})
                               .Record(WmfRecord::ExtTextOut, params)
                               .Bytes();
    const QImage image = Render(wmf);
    // The point (40, 90) is inside the rectangle but far below the text at y = 10, so its red
    // comes from the rectangle's fill and not from the background behind the letter.
    QCOMPARE(image.pixel(40, 90), kRed);
    QCOMPARE(image.pixel(75, 50), kWhite);
}

void TestRtfPicture::damagedMetafiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("image");

    // The rows that expect no image fail before a frame is known: the header is bad or no window
    // was set. Those that expect one damage records after the window, where the decoder must skip
    // or stop but still return an image.
    const QByteArray good = WmfWriter().Window(0, 0, 100, 100).Paint(kRed).Bytes();
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("text") << QByteArray("not a metafile at all, just words") << false;
    QTest::newRow("header cut short") << good.left(10) << false;
    // Bytes 2 and 3 hold the header's own size in words, which is 9 for the standard 18 bytes. Any
    // other value must be refused.
    QTest::newRow("wrong header size") << QByteArray(good).replace(2, 2, WmfWriter::Words({7})) << false;
    QTest::newRow("no window to frame it") << WmfWriter().Paint(kRed).Bytes() << false;
    QTest::newRow("placeable key alone") << QByteArray("\xD7\xCD\xC6\x9A", 4) << false;
    QTest::newRow("record size zero") << WmfWriter()
                                             .Window(0, 0, 9, 9)
                                             .Record(7, QByteArray())
                                             .Bytes()
                                             .replace(18 + 30, 4, QByteArray(4, '\0'))
                                      << true;
    QTest::newRow("record longer than the file")
        << WmfWriter().Window(0, 0, 9, 9).Bytes().append(QByteArray("\xff\xff\0\0\x1b\x04", 6)) << true;
    // The first records claim more than they hold: 200 points with one present, 500 characters
    // with none. The later ones use bad numbers: a restore far below the first save, slots that
    // don't exist, window extents of zero and scale divisors of zero, which must not lead to a
    // division. The closing rectangle spans the whole signed 16-bit range.
    QTest::newRow("records cut inside their parameters")
        << WmfWriter()
               .Window(0, 0, 100, 100)
               .Record(WmfRecord::Polygon, {200, 1, 2})
               .Record(WmfRecord::PolyPolygon, {3, 100})
               .Record(WmfRecord::ExtTextOut, {1, 1, 500, 6})
               .Record(WmfRecord::CreateFontIndirect, {-10})
               .Select(0)
               .Record(WmfRecord::TextOut, {40})
               .Record(WmfRecord::StretchDib, {0x20, 0xCC, 0, 2, 2, 0, 0, 9, 9, 0, 0, 40, 0, 2})
               .Record(WmfRecord::CreateRegion, {0, 6, 0, 0, 0, 300})
               .Record(WmfRecord::DibCreatePatternBrush, {5, 0, 40})
               .Record(WmfRecord::RestoreDc, {quint16(-30000)})
               .Record(WmfRecord::SelectObject, {60000})
               .Record(WmfRecord::DeleteObject, {60000})
               .Record(WmfRecord::SetWindowExt, {0, 0})
               .Record(WmfRecord::ScaleWindowExt, {0, 1, 0, 1})
               .Rect(WmfRecord::Rectangle, -32768, -32768, 32767, 32767)
               .Bytes()
        << true;
}

void TestRtfPicture::damagedMetafiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, image);
    // The pixels are not compared, just whether an image came back. Reaching this line for the cut
    // records also shows that none of them brought the decoder down.
    QCOMPARE(DecodePicture(bytes, PictureType::Wmf, QSize(50, 50)).has_value(), image);
}

void TestRtfPicture::truncatedMetafileKeepsWhatWasDrawn()
{
    QByteArray wmf = WmfWriter()
                         .Window(0, 0, 100, 100)
                         .Paint(kRed)
                         .Rect(WmfRecord::Rectangle, 0, 0, 50, 100)
                         .Rect(WmfRecord::Rectangle, 50, 0, 100, 100)
                         .Bytes();
    // A rectangle record is 14 bytes: 6 for its size and function and 8 for its sides. Cutting 10
    // leaves just the 4-byte size, so the record promises more than the data holds and must not be
    // drawn.
    wmf.chop(6 + 10); // the end record and part of the second rectangle
    const QImage image = Render(wmf);
    QCOMPARE(image.pixel(25, 50), kRed);
    QCOMPARE(image.pixel(75, 50), kWhite);
}

// Filling the whole picture over and over stops at the budget: the last
// rectangle of a long run is never drawn.
void TestRtfPicture::drawingStopsWhenItsBudgetIsSpent()
{
    // No budget is passed in, so the decoder's own limit applies. Each fill covers 10,000 pixels
    // and the run covers 10 million before the blue one. If that limit is raised past this, the
    // loop must grow with it or the test fails.
    WmfWriter writer;
    writer.Window(0, 0, 100, 100).Paint(kRed);
    for (int i = 0; i < 1000; ++i)
        writer.Rect(WmfRecord::Rectangle, 0, 0, 100, 100);
    writer.SolidBrush(kBlue).Select(2).Rect(WmfRecord::Rectangle, 0, 0, 100, 100);
    const QImage image = Render(writer.Bytes());
    QCOMPARE(image.pixel(50, 50), kRed);
}

// A document's metafiles draw from one budget: each takes what it draws
// off it, and once it is spent a picture is not drawn at all.
void TestRtfPicture::picturesShareTheirDocumentsBudget()
{
    WmfWriter writer;
    writer.Window(0, 0, 100, 100).Paint(kRed);
    for (int i = 0; i < 40; ++i)
        writer.Rect(WmfRecord::Rectangle, 0, 0, 100, 100);
    const QByteArray wmf = writer.Bytes();
    constexpr qint64 kCover = qint64(100) * 100; // the image's pixels
    const qint64 start = 100 * kCover;
    // The decoder takes its costs off this variable through the pointer in params, so the variable
    // has to outlive every call that uses those params.
    qint64 budget = start;
    PictureParams params;
    params.drawBudget = &budget;
    QVERIFY(DecodePicture(wmf, PictureType::Wmf, QSize(100, 100), params));
    const qint64 first = start - budget;
    QVERIFY2(first >= 40 * kCover, qPrintable(QString::number(first))); // forty covers drawn
    QVERIFY(DecodePicture(wmf, PictureType::Wmf, QSize(100, 100), params));
    // The second picture must cost at least as much as the first. With at least 400,000 of the
    // 1,000,000 gone each time, at most 200,000 remain, too little for the third picture's forty
    // covers.
    QVERIFY2(budget >= 0 && budget <= start - 2 * first, qPrintable(QString::number(budget)));
    // The third stops where the budget runs out; after it nothing is drawn.
    QVERIFY(DecodePicture(wmf, PictureType::Wmf, QSize(100, 100), params));
    // The budget has to end at exactly zero, not below it. A picture cut off midway still returns
    // an image, and the empty result begins with the next one.
    QCOMPARE(budget, 0);
    QVERIFY(!DecodePicture(wmf, PictureType::Wmf, QSize(100, 100), params));
}

void TestRtfPicture::costlyShapesAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("shape"); // records drawn in blue over a red picture
    QTest::addColumn<bool>("drawn"); // whether any blue shows

    // A polygon's edges cost the rows they cross when it is filled: a
    // zigzag of 60,000 points over the whole picture is past the budget
    // and is not drawn, where 600 points of the same are.
    const auto zigzag = [](int points) {
        // The points alternate between x = 100 and x = 0 while y climbs from 0 to 99, so the edges
        // sweep across the picture from top to bottom. The count must fit in an unsigned 16-bit
        // word, which 60,000 does.
        QByteArray params = WmfWriter::Words({points});
        for (int i = 0; i < points; ++i)
            params += WmfWriter::Words({i % 2 ? 0 : 100, i * 100 / points});
        // Slot 2 is right only after the records are joined to the red picture, whose Paint has
        // taken slots 0 and 1. On its own, this writer would have put the brush in slot 0.
        return WmfWriter().SolidBrush(kBlue).Select(2).Record(WmfRecord::Polygon, params).Bytes();
    };
    QTest::newRow("a zigzag polygon of 600 points is drawn") << zigzag(600) << true;
    QTest::newRow("a zigzag polygon of 60,000 points is left out") << zigzag(60000) << false;

    // Scaling records repeated until the mapping would reach infinity (or
    // zero): the scale stops at a millionfold, and nothing overflows.
    WmfWriter growing;
    // Each record multiplies both extents by 32767. Eighty of them would reach about 10 to the
    // power 361, past the largest double of about 1.8 times 10 to the power 308, so an unchecked
    // product becomes infinite.
    growing.SolidBrush(kBlue).Select(2);
    for (int i = 0; i < 80; ++i)
        growing.Record(WmfRecord::ScaleViewportExt, {1, 32767, 1, 32767});
    QTest::newRow("a viewport scaled towards infinity")
        << growing.Rect(WmfRecord::Rectangle, 0, 0, 100, 100).Bytes() << true;
    // Scaling the window up shrinks what is drawn, so the mapping heads for zero instead. The
    // rectangle uses the full range of signed 16-bit coordinates, the largest area one record can
    // name, and some blue must still show.
    WmfWriter shrinking;
    shrinking.SolidBrush(kBlue).Select(2);
    for (int i = 0; i < 80; ++i)
        shrinking.Record(WmfRecord::ScaleWindowExt, {1, 32767, 1, 32767});
    QTest::newRow("a window scaled towards infinity")
        << shrinking.Rect(WmfRecord::Rectangle, -32768, -32768, 32767, 32767).Bytes() << true;
}

void TestRtfPicture::costlyShapesAreLeftOut()
{
    QFETCH(QByteArray, shape);
    QFETCH(bool, drawn);
    // The shape's records follow those of a picture painted red.
    constexpr qsizetype kHeader = 18;
    // The end record is three words. The red picture loses its own so that playing goes on into
    // the shape's records, and the shape loses its 18-byte header but keeps its end record, which
    // closes the joined file.
    constexpr qsizetype kEof = 6;
    const QByteArray red
        = WmfWriter().Window(0, 0, 100, 100).Paint(kRed).Rect(WmfRecord::Rectangle, 0, 0, 100, 100).Bytes();
    const QByteArray wmf = red.chopped(kEof) + shape.mid(kHeader);
    const QImage image = Render(wmf);
    // Leaving a shape out must not lose the picture: even when no blue is expected, the image has
    // to exist.
    QVERIFY(!image.isNull());
    // The thresholds leave room for blended edge pixels, so thin slivers of the zigzag still count
    // as blue while the red page does not.
    int blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            blue += qBlue(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) < 50;
    }
    QCOMPARE(blue > 0, drawn);
}

// A pen 32,767 units wide in a picture of 100 units: one stroke covers the
// picture, and a polyline of 65,535 points, whose every join the stroker
// would trace that wide, is left out instead of taking a minute.
void TestRtfPicture::widePensPayForTheirReach()
{
    // The strokes arrive as bare records and are placed after the pen and the start position. The
    // words 3, 0, 0 are a new end record: a 32-bit size of three words and function zero.
    const auto picture = [](const QByteArray &strokes) {
        WmfWriter wmf;
        wmf.Window(0, 0, 100, 100).Paint(kRed).Rect(WmfRecord::Rectangle, 0, 0, 100, 100);
        wmf.Record(WmfRecord::CreatePenIndirect,
                   {0, 32767, 0, WmfWriter::Low(kBlue), WmfWriter::High(kBlue)});
        wmf.Select(2).Record(WmfRecord::MoveTo, {50, 50});
        return Render(wmf.Bytes().chopped(6) + strokes + WmfWriter::Words({3, 0, 0}), QSize(2048, 2048));
    };
    WmfWriter oneStroke;
    oneStroke.Record(WmfRecord::LineTo, {51, 51});
    // The header and the end record are stripped from the writer's output, which leaves just the
    // record the lambda expects. The line is a single unit long, so reaching the pixels near the
    // top and left edges is down to the pen's width.
    const QImage stroked = picture(oneStroke.Bytes().sliced(18).chopped(6));
    QCOMPARE(stroked.pixel(1024, 1024), kBlue);
    QCOMPARE(stroked.pixel(1024, 10), kBlue);
    QCOMPARE(stroked.pixel(10, 1024), kBlue);

    // The points hop between (50, 50) and (51, 51), so nearly each one is a sharp turn with a
    // join. The count is the largest that a 16-bit word can hold.
    QByteArray points = WmfWriter::Words({65535});
    for (int i = 0; i < 65535; ++i)
        points += WmfWriter::Words({50 + i % 2, 50 + i % 2});
    WmfWriter polyline;
    polyline.Record(WmfRecord::Polyline, points);
    const QImage left = picture(polyline.Bytes().sliced(18).chopped(6));
    // The red below must be untouched, which shows that the polyline was dropped as a whole and
    // not partly stroked.
    QCOMPARE(left.pixel(1024, 1024), kRed);
}

void TestRtfPicture::imageSizeIsCapped()
{
    const QByteArray wmf
        = WmfWriter().Window(0, 0, 100, 100).Paint(kRed).Rect(WmfRecord::Rectangle, 0, 0, 50, 100).Bytes();
    // The request comes to 5 billion pixels, more than 32 bits can count, so sizes have to be
    // multiplied as 64-bit numbers, as in the check below.
    const QImage image = Render(wmf, QSize(100000, 50000));
    QVERIFY(!image.isNull());
    QVERIFY(qint64(image.width()) * image.height() <= PictureLimit::kMaxMetafilePixels);
    QVERIFY(image.width() <= PictureLimit::kMaxMetafileSide);
    QCOMPARE(image.width(), 2 * image.height()); // proportions kept
    // The capped size is not fixed here, so the samples are placed by fractions of it: a quarter
    // of the way across is red and three quarters is white.
    QCOMPARE(image.pixel(image.width() / 4, image.height() / 2), kRed);
    QCOMPARE(image.pixel(image.width() * 3 / 4, image.height() / 2), kWhite);

    // No size given: the frame's proportions.
    const QImage natural = Render(WmfWriter().Window(0, 0, 400, 100).Bytes(), QSize());
    QCOMPARE(natural.width(), 4 * natural.height());
}

// Saves past the cap still pair with their restores: after a deep run of
// saves and as many restores, the first clip is back.
void TestRtfPicture::manySavesStayPaired()
{
    WmfWriter writer;
    // This first save holds the unclipped state and is not meant to be restored. It lies in wait
    // below the clip: if saves past the cap were forgotten while their restores still counted, the
    // extra 100 would pop this one too and the right half would turn red.
    writer.Window(0, 0, 100, 100).Paint(kRed).Record(WmfRecord::SaveDc, {});
    writer.Rect(WmfRecord::IntersectClipRect, 0, 0, 50, 100);
    for (int i = 0; i < PictureLimit::kMaxSavedStates + 100; ++i)
        writer.Record(WmfRecord::SaveDc, {});
    for (int i = 0; i < PictureLimit::kMaxSavedStates + 100; ++i)
        writer.Record(WmfRecord::RestoreDc, {quint16(-1)});
    writer.Rect(WmfRecord::Rectangle, 0, 0, 100, 100);
    const QImage image = Render(writer.Bytes());
    QCOMPARE(image.pixel(25, 50), kRed);
    QCOMPARE(image.pixel(75, 50), kWhite);
}

// 2x2 bitmaps whose top-left pixel is red and bottom-right blue.
void TestRtfPicture::decodesDibs_data()
{
    QTest::addColumn<QByteArray>("dib");

    // White is index 0, red 1 and blue 2. Rows are stored from the bottom up, so blue comes in the
    // first row of the data and red in the second, except in the top-down case with its negative
    // height.
    const QList<QRgb> palette {kWhite, kRed, kBlue};
    // A one-bit picture has two colours and no white. The bottom row 0x40 has the bits 0 and 1,
    // red then blue, and the top row is all red.
    QTest::newRow("1 bpp") << Dib(2, 2, 1, {kRed, kBlue}, QByteArray("\x40\0\0\0\x00\0\0\0", 8));
    QTest::newRow("4 bpp") << Dib(2, 2, 4, palette, QByteArray("\x02\0\0\0\x10\0\0\0", 8));
    QTest::newRow("8 bpp") << Dib(2, 2, 8, palette, QByteArray("\0\x02\0\0\x01\0\0\0", 8));
    QTest::newRow("8 bpp top-down") << Dib(2, -2, 8, palette, QByteArray("\x01\0\0\0\0\x02\0\0", 8));
    // Pixels are little-endian words with 5 bits per colour: 7fff is white, 001f blue and 7c00
    // red. Two of them fill the 4 bytes of a row, so there is no padding.
    QTest::newRow("16 bpp") << Dib(2, 2, 16, {}, QByteArray("\xff\x7f\x1f\0\0\x7c\xff\x7f", 8));
    QTest::newRow("24 bpp") << Dib(2, 2, 24, {},
                                   QByteArray("\xff\xff\xff\xff\0\0\0\0"
                                              "\0\0\xff\xff\xff\xff\0\0",
                                              16));
    // The fourth byte of each pixel is zero. It must not be taken for transparency, or the
    // comparison with opaque red and blue fails.
    QTest::newRow("32 bpp") << Dib(2, 2, 32, {},
                                   QByteArray("\xff\xff\xff\0\xff\0\0\0\0\0\xff\0\xff\xff\xff\0", 16));
    // Pairs of count and index: one white, one blue, 0 0 to end the row, one red, one white, then
    // 0 1 to end the picture.
    QTest::newRow("RLE8") << Dib(2, 2, 8, palette,
                                 QByteArray("\x01\x00\x01\x02\0\0\x01\x01\x01\x00\0\x01", 12), 1);
    // An absolute run needs at least three pixels, as 0, 1 and 2 after a zero byte are escapes.
    // The three indices 0, 2, 0 are one more than the row is wide, and the extra pixel must not
    // spill into the next row. Then 02 10 gives two pixels taking indices 1 and 0 in turn.
    QTest::newRow("RLE4 absolute run")
        << Dib(2, 2, 4, palette, QByteArray("\0\x03\x02\0\0\0\x02\x10\0\x01", 10), 2);
    // The file header is 14 bytes: the two letters and 12 zeros. Its offset field is therefore
    // zero, and the picture must be found without it.
    QTest::newRow("with a file header") << QByteArray("BM").append(QByteArray(12, '\0'))
            + Dib(2, 2, 8, palette, QByteArray("\0\x02\0\0\x01\0\0\0", 8));
}

void TestRtfPicture::decodesDibs()
{
    QFETCH(QByteArray, dib);
    const std::optional<QImage> image = DecodePicture(dib, PictureType::Dib, QSize());
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(2, 2));
    QCOMPARE(image->pixel(0, 0), kRed);
    QCOMPARE(image->pixel(1, 1), kBlue);
}

void TestRtfPicture::rejectsBadDibs_data()
{
    QTest::addColumn<QByteArray>("dib");

    const QByteArray bits(8, '\0');
    // Two rows of 8 bytes need 16, and there are 10.
    QTest::newRow("bits cut short") << Dib(2, 2, 24, {}, QByteArray(10, '\0'));
    // The cut at 44 leaves the 40-byte header and a single palette entry, with no pixels after it.
    QTest::newRow("palette cut short") << Dib(2, 2, 8, {kRed}, {}).left(44);
    QTest::newRow("too large") << Dib(40000, 40000, 1, {kRed, kBlue}, bits);
    QTest::newRow("zero width") << Dib(0, 2, 8, {kRed}, bits);
    QTest::newRow("odd depth") << Dib(2, 2, 7, {}, bits);
    // The two bytes are just the mark that ends the picture, yet the header asks for 16 million
    // pixels. The size must be weighed against the data before memory is set aside for it.
    QTest::newRow("RLE far larger than its bytes") << Dib(4000, 4000, 8, {kRed}, QByteArray("\0\x01", 2), 1);
    // Half of the 40-byte header is left, so fields that the decoder needs lie past the end of the
    // data.
    QTest::newRow("header alone") << Dib(2, 2, 8, {}, {}).left(20);
}

void TestRtfPicture::rejectsBadDibs()
{
    QFETCH(QByteArray, dib);
    QVERIFY(!DecodePicture(dib, PictureType::Dib, QSize()));
}

void TestRtfPicture::decodesDeviceBitmaps()
{
    // 1 bpp, 3 wide, rows padded to 2 bytes: black, white, black / white, black, white.
    PictureParams params;
    // The depth and the row length keep their defaults here. The byte 0x40 starts with the bits 0,
    // 1, 0 and 0xA0 with 1, 0, 1. Unlike a DIB, the first row is the top one.
    params.bitmap.width = 3;
    params.bitmap.height = 2;
    const std::optional<QImage> mono
        = DecodePicture(QByteArray("\x40\0\xA0\0", 4), PictureType::Wbitmap, QSize(), params);
    QVERIFY(mono);
    QCOMPARE(mono->pixel(0, 0), QRgb(0xff000000));
    QCOMPARE(mono->pixel(1, 0), kWhite);
    QCOMPARE(mono->pixel(1, 1), QRgb(0xff000000));

    // The same params are changed step by step, so each check builds on the one before. A row of
    // one 3-byte pixel is rounded up to an even 4 bytes.
    params.bitmap.bitsPerPixel = 24;
    params.bitmap.width = 1;
    params.bitmap.height = 1;
    params.bitmap.widthBytes = 4;
    const std::optional<QImage> colour
        = DecodePicture(QByteArray("\xff\0\0\0", 4), PictureType::Wbitmap, QSize(), params);
    QVERIFY(colour);
    QCOMPARE(colour->pixel(0, 0), kBlue);
    // Two bytes are less than the single row of 4. The last check then uses bytes that have just
    // decoded well, so the plane count of 4 is the sole reason for refusing them.
    QVERIFY(!DecodePicture(QByteArray("\xff\0", 2), PictureType::Wbitmap, QSize(), params));
    params.bitmap.planes = 4;
    QVERIFY(!DecodePicture(QByteArray("\xff\0\0\0", 4), PictureType::Wbitmap, QSize(), params));
}

void TestRtfPicture::decodesCompressedPicturesAsBefore()
{
    const QByteArray png = PngOf(QSize(3, 2), QColor(kRed));
    QVERIFY(!png.isEmpty());
    std::optional<QImage> image = DecodePicture(png, PictureType::Png, QSize(300, 200));
    QVERIFY(image);
    // The requested 300 by 200 is ignored for a PNG, which keeps its own pixel size. The size
    // argument matters for metafiles, which have no pixels of their own.
    QCOMPARE(image->size(), QSize(3, 2));
    // A PNG stored as \jpegblip still shows.
    QVERIFY(DecodePicture(png, PictureType::Jpeg, QSize()));
    QVERIFY(!DecodePicture(QByteArray("garbage"), PictureType::Png, QSize()));
    QVERIFY(!DecodePicture(png, PictureType::Emf, QSize(10, 10)));
}

void TestRtfPicture::brokenPngSaysNothingOnTheTerminal_data()
{
    QTest::addColumn<QByteArray>("png");
    const QByteArray whole = PngOf(QSize(40, 30), QColor(kRed));
    QByteArray damaged = whole;
    damaged[40] = char(damaged[40] ^ 0x55); // inside the image data
    QTest::newRow("cut in its image data") << whole.left(whole.size() / 2);
    // The end chunk is 12 bytes: length, type and checksum, with no data. All the image data is
    // still there, but a file without its end must be refused.
    QTest::newRow("cut before its end chunk") << whole.left(whole.size() - 12);
    QTest::newRow("a damaged chunk") << damaged;
    QTest::newRow("the signature alone") << whole.left(8);
}

// The picture shows as an empty frame; the terminal hears nothing of it.
void TestRtfPicture::brokenPngSaysNothingOnTheTerminal()
{
    QFETCH(QByteArray, png);
    QTemporaryFile terminal;
    QVERIFY(terminal.open());
    // Anything already buffered has to go to the real terminal before the descriptor is switched,
    // or it would land in the file and look like output from the decoder.
    std::fflush(stderr);
    // The descriptor itself is redirected, not just a stream object, so that messages written by a
    // C library such as libpng are caught as well.
    const int saved = dup(STDERR_FILENO);
    QVERIFY(saved >= 0 && dup2(terminal.handle(), STDERR_FILENO) >= 0);
    // The result is kept and checked after the terminal is restored. QVERIFY returns from the
    // function when it fails, which at this point would leave standard error pointing at the
    // temporary file for the tests that follow.
    const bool decoded = DecodePicture(png, PictureType::Png, QSize(40, 30)).has_value();
    // This second flush must come before the descriptor is put back, so that buffered messages
    // from the decoding reach the file.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    QVERIFY(!decoded);
    QVERIFY(terminal.seek(0)); // the writes through the other descriptor moved its offset
    QCOMPARE(QString::fromLocal8Bit(terminal.readAll()), QString());
}

// Metafiles a drawing program wrote from the SVG files beside them, with
// the placeable header taken off as RTF stores them. The sprite is a
// transparent PNG, which the writer stores as an image ORed in and a mask
// ANDed over it.
void TestRtfPicture::rendersRealMetafiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<QRgb>>("colours");
    QTest::addColumn<QRect>("textBox");

    QTest::newRow("shapes and text") << "shapes.wmf" << QSize(400, 300)
                                     << QList<QPoint> {{90, 70}, {295, 70}, {135, 250}, {200, 150}}
                                     << QList<QRgb> {0xffd02020, 0xff2040d0, 0xff20a020, kWhite}
                                     << QRect(250, 215, 100, 50);
    QTest::newRow("chart with accented labels")
        << "chart.wmf" << QSize(600, 400) << QList<QPoint> {{130, 300}, {280, 250}, {430, 200}, {550, 100}}
        << QList<QRgb> {0xffe08000, 0xff0080e0, 0xff80c000, kWhite} << QRect(60, 5, 140, 40);
    // The first point is on the sprite and the other two expect the same blue. The text box is
    // left empty, which turns the ink check off.
    QTest::newRow("masked sprite") << "sprite.wmf" << QSize(400, 200)
                                   << QList<QPoint> {{200, 100}, {20, 100}, {130, 20}}
                                   << QList<QRgb> {0xffdc1e1e, 0xff2040d0, 0xff2040d0} << QRect();
}

void TestRtfPicture::rendersRealMetafiles()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QRgb>, colours);
    QFETCH(QRect, textBox);
    // The data directory is a string literal supplied by the build and joined to the rest at
    // compile time, so the test reads from that path whatever the working directory is.
    QFile input(QStringLiteral(KESTRUM_TEST_DATA "/wmf/") + file);
    QVERIFY(input.open(QIODevice::ReadOnly));
    const QImage image = Render(input.readAll(), size);
    QCOMPARE(image.size(), size);
    // Points and colours are matched by index, so a point added to a row needs its colour at the
    // same place. The comparison is exact, so samples should lie well inside a flat area and not
    // on a blended edge.
    for (int i = 0; i < points.size(); ++i)
        QCOMPARE(image.pixel(points[i]), colours[i]);
    if (textBox.isValid())
        QVERIFY(DarkPixels(image, textBox) > 100);
}

// The generated main creates the application object that Qt needs before fonts can be used, which
// the text cases depend on. The moc file has to be included below because the Q_OBJECT class is
// declared in a source file and not in a header.
QTEST_MAIN(TestRtfPicture)
#include "tst_rtfpicture.moc"
