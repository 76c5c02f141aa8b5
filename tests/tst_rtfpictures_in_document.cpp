// Pictures in a document: which of a picture's copies shows, at what size,
// as what image, and that nothing a picture does stops the text around it.
#include "notes/pictures/wmfplayer.h"

#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/reader/destinations/rtfpicture.h"
#include "notes/rtf/rtfreader.h"
#include "tests/testimages.h"
#include "tests/wmfwriter.h"

#include <QBuffer>
#include <QFile>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

namespace {

constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kCyan = 0xff008080; // Qt::darkCyan
constexpr QRgb kNoPicture = 0; // an empty frame is clear inside

QByteArray Hex(const QByteArray &bytes)
{
    return bytes.toHex();
}

// A metafile filled with one colour.
QByteArray FilledWmf(QRgb colour)
{
    return Hex(WmfWriter()
                   .Window(0, 0, 100, 100)
                   .Paint(colour)
                   .Rect(WmfRecord::Rectangle, -1, -1, 101, 101)
                   .Bytes());
}

QByteArray Png(QSize size)
{
    return Hex(PngOf(size, Qt::darkCyan));
}

struct Picture
{
    QTextImageFormat format;
    QImage image;
};

QList<Picture> Pictures(const QTextDocument &document)
{
    QList<Picture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            pictures.append(
                {image, document.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>()});
        }
    }
    return pictures;
}

// The text a save would write: pictures leave no character.
QString SavedText(const QTextDocument &document)
{
    return document.toPlainText().remove(QChar::ObjectReplacementCharacter);
}

QRgb Centre(const QImage &image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

class TestRtfPicturesInDocument : public QObject
{
    Q_OBJECT

private slots:
    void showsOnePictureAtItsSize_data();
    void showsOnePictureAtItsSize();
    void framesOfOneSizeShareTheirImage();
    void decodedImagesStayWithinTheBudget();
    void symbolFontTextInMetafiles();
    void realFileWithAPicture();
};

void TestRtfPicturesInDocument::showsOnePictureAtItsSize_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text"); // as saved
    QTest::addColumn<QSizeF>("size"); // shown, in document pixels; empty for no picture
    QTest::addColumn<QSize>("pixels"); // of the image; empty: not checked
    QTest::addColumn<QRgb>("centre");

    const QByteArray red = FilledWmf(kRed);
    const QByteArray blue = FilledWmf(kBlue);
    const QByteArray dib = Hex(Dib(2, 2, 24, {}, QByteArray::fromHex("ff0000ff00000000ff0000ff00000000")));
    const QByteArray emf = "0100000058000000"; // an EMF header's start: never decoded

    QTest::newRow("metafile at its goal size, drawn at twice it")
        << "{\\rtf1 a{\\pict\\wmetafile8\\picw2000\\pich1000\\picwgoal1500\\pichgoal750 " + red + "}b}"
        << "ab" << QSizeF(100, 50) << QSize(200, 100) << kRed;
    QTest::newRow("scale applied to the goal")
        << "{\\rtf1{\\pict\\wmetafile8\\picscalex50\\picscaley200\\picwgoal1500\\pichgoal750 " + red + "}}"
        << "" << QSizeF(50, 100) << QSize(100, 200) << kRed;
    // Writers that give no goal state the metafile's size in hundredths of a millimetre.
    QTest::newRow("metafile without a goal: \\picw in hundredths of a millimetre")
        << "{\\rtf1{\\pict\\wmetafile8\\picw2540\\pich1270 " + red + "}}"
        << "" << QSizeF(96, 48) << QSize(192, 96) << kRed;
    QTest::newRow("device-independent bitmap at its goal size")
        << "{\\rtf1{\\pict\\dibitmap0\\picw2\\pich2\\picwgoal600\\pichgoal600 " + dib + "}}"
        << "" << QSizeF(40, 40) << QSize(2, 2) << kBlue;
    QTest::newRow("device-independent bitmap without a goal: its own pixels")
        << "{\\rtf1{\\pict\\dibitmap0 " + dib + "}}"
        << "" << QSizeF(2, 2) << QSize(2, 2) << kBlue;
    QTest::newRow("device bitmap") << QByteArray(
        "{\\rtf1{\\pict\\wbitmap0\\picw16\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2"
        "\\picwgoal240\\pichgoal30 00000000}}")
                                   << "" << QSizeF(16, 2) << QSize(16, 2) << QRgb(0xff000000);
    QTest::newRow("shppict preferred over nonshppict")
        << "{\\rtf1{\\*\\shppict{\\pict\\pngblip\\picwgoal600\\pichgoal300 " + Png(QSize(8, 4))
            + "}}{\\nonshppict{\\pict\\wmetafile8\\picwgoal600\\pichgoal300 " + red + "}}x}"
        << "x" << QSizeF(40, 20) << QSize(8, 4) << kCyan;
    QTest::newRow("EMF in shppict shows its metafile copy, at the EMF's size")
        << "{\\rtf1{\\*\\shppict{\\pict\\emfblip\\picwgoal600\\pichgoal300 " + emf
            + "}}{\\nonshppict{\\pict\\wmetafile8\\picwgoal900\\pichgoal450 " + red + "}}x}"
        << "x" << QSizeF(40, 20) << QSize(80, 40) << kRed;
    QTest::newRow("a scaled EMF's copy shows scaled")
        << "{\\rtf1{\\*\\shppict{\\pict\\emfblip\\picscalex200\\picscaley200\\picwgoal600\\pichgoal300 " + emf
            + "}}{\\nonshppict{\\pict\\wmetafile8\\picwgoal600\\pichgoal300 " + red + "}}x}"
        << "x" << QSizeF(80, 40) << QSize(160, 80) << kRed;
    QTest::newRow("cropped: the part left, at its share of the size")
        << "{\\rtf1{\\pict\\pngblip\\picwgoal600\\pichgoal600\\piccropl300 " + Png(QSize(8, 8)) + "}}"
        << "" << QSizeF(20, 40) << QSize(4, 8) << kCyan;
    QTest::newRow("crops that would leave nothing are not taken")
        << "{\\rtf1{\\pict\\pngblip\\picwgoal600\\pichgoal600\\piccropl400\\piccropr400 " + Png(QSize(8, 8))
            + "}}"
        << "" << QSizeF(40, 40) << QSize(8, 8) << kCyan;
    QTest::newRow("EMF alone: an empty frame of its size")
        << "{\\rtf1 a{\\pict\\emfblip\\picw1000\\pich500\\picwgoal600\\pichgoal300 " + emf + "}b}"
        << "ab" << QSizeF(40, 20) << QSize(80, 40) << kNoPicture;
    QTest::newRow("neither copy decodes: one frame, the preferred one's size")
        << "{\\rtf1{\\*\\shppict{\\pict\\emfblip\\picwgoal600\\pichgoal300 " + emf
            + "}}{\\nonshppict{\\pict\\wmetafile8\\picwgoal900\\pichgoal450 0100}}x}"
        << "x" << QSizeF(40, 20) << QSize() << kNoPicture;
    QTest::newRow("a copy with nothing before it shows")
        << "{\\rtf1{\\nonshppict{\\pict\\wmetafile8\\picwgoal600\\pichgoal300 " + red + "}}x}"
        << "x" << QSizeF(40, 20) << QSize() << kRed;
    // A picture shape keeps its picture among its properties; its result
    // repeats it for older readers, with the result's paragraph marks.
    QTest::newRow("a shape's picture shows where it is anchored, once")
        << "{\\rtf1 a{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 75}}"
           "{\\sp{\\sn pib}{\\sv {\\pict\\wmetafile8\\picwgoal600\\pichgoal300 "
            + red
            + "}}}{\\sp{\\sn wzDescription}{\\sv a "
              "caption}}}{\\shprslt\\par{\\pict\\wmetafile8\\picwgoal600\\pichgoal300 "
            + blue + "}\\par}}b}"
        << "a\n\nb" << QSizeF(40, 20) << QSize() << kRed;
    QTest::newRow("a shape's picture at the shape's size")
        << "{\\rtf1{\\shp{\\*\\shpinst\\shpleft100\\shptop0\\shpright700\\shpbottom480{\\sp{\\sn pib}{\\sv "
           "{\\pict\\pngblip "
            + Png(QSize(16, 16)) + "}}}}}x}"
        << "x" << QSizeF(40, 32) << QSize(16, 16) << kCyan;
    QTest::newRow("a shape's picture that cannot be decoded: its result's copy shows")
        << "{\\rtf1{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\emfblip\\picwgoal600\\pichgoal300 " + emf
            + "}}}}{\\shprslt{\\pict\\wmetafile8\\picwgoal600\\pichgoal300 " + blue + "}}}x}"
        << "x" << QSizeF(40, 20) << QSize() << kBlue;
    QTest::newRow("property values outside a picture shape show nothing")
        << QByteArray("{\\rtf1{\\shp{\\*\\shpinst{\\sp{\\sn pictureGray}{\\sv 1}}{\\sp{\\sn pibName}{\\sv "
                      "{\\pict\\wmetafile8\\picwgoal600\\pichgoal300 0100}}}}}x}")
        << "x" << QSizeF() << QSize() << kNoPicture;
    QTest::newRow("a page-sized frame is drawn small and shown at its size")
        << QByteArray("{\\rtf1{\\pict\\emfblip\\picwgoal300000\\pichgoal300000 01}}") << ""
        << QSizeF(20000, 20000) << QSize(16, 16) << kNoPicture;
    QTest::newRow("a text box's table shows where the box is anchored, its shape's picture once")
        << "{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\wmetafile8\\picwgoal600\\pichgoal300 "
            + red
            + "}}}{\\shptxt\\trowd\\cellx1000 \\intbl "
              "x\\cell\\row}}}b}"
        << "a\nx\nb" << QSizeF(40, 20) << QSize() << kRed;
    QTest::newRow("undecodable picture: a frame, and the text after it read")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip\\picwgoal600\\pichgoal300 00112233}{\\b b}\\par c}")
        << "ab\nc" << QSizeF(40, 20) << QSize(80, 40) << kNoPicture;
}

void TestRtfPicturesInDocument::showsOnePictureAtItsSize()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QSizeF, size);
    QFETCH(QSize, pixels);
    QTextDocument document;
    ReadRtf(rtf, &document);
    QTEST(SavedText(document), "text");
    const QList<Picture> pictures = Pictures(document);
    QCOMPARE(pictures.size(), size.isEmpty() ? 0 : 1);
    if (pictures.isEmpty())
        return;
    const Picture &picture = pictures.first();
    QCOMPARE(QSizeF(picture.format.width(), picture.format.height()), size);
    QVERIFY(!picture.image.isNull());
    if (!pixels.isEmpty())
        QCOMPARE(picture.image.size(), pixels);
    QTEST(Centre(picture.image), "centre");
}

// A file of many damaged pictures holds one frame image per size.
void TestRtfPicturesInDocument::framesOfOneSizeShareTheirImage()
{
    const QByteArray damaged = "{\\pict\\wmetafile8\\picwgoal600\\pichgoal300 0100}";
    QTextDocument document;
    ReadRtf("{\\rtf1 " + damaged + damaged + "{\\pict\\emfblip\\picwgoal300\\pichgoal300 01}" + damaged + "}",
            &document);
    const QList<Picture> pictures = Pictures(document);
    QCOMPARE(pictures.size(), 4);
    QCOMPARE(pictures[0].image.cacheKey(), pictures[1].image.cacheKey());
    QCOMPARE(pictures[0].image.cacheKey(), pictures[3].image.cacheKey());
    QCOMPARE_NE(pictures[0].image.cacheKey(), pictures[2].image.cacheKey());
    // The frame is drawn: a border, clear inside.
    QCOMPARE_NE(pictures[0].image.pixel(0, 0), kNoPicture);
    QCOMPARE(Centre(pictures[0].image), kNoPicture);
}

// Metafiles a few bytes long may ask to be drawn page-sized: however many
// there are, their images together stay within the budget, and every one
// still shows at its size.
void TestRtfPicturesInDocument::decodedImagesStayWithinTheBudget()
{
    const QByteArray page = "{\\pict\\wmetafile8\\picwgoal31680\\pichgoal31680 " + FilledWmf(kRed) + "}";
    QByteArray rtf = "{\\rtf1 ";
    constexpr int kPictures = 12;
    for (int i = 0; i < kPictures; ++i)
        rtf += page;
    QTextDocument document;
    ReadRtf(rtf + "end}", &document);
    QCOMPARE(SavedText(document), QStringLiteral("end"));
    const QList<Picture> pictures = Pictures(document);
    QCOMPARE(pictures.size(), kPictures);
    qint64 bytes = 0;
    QSet<qint64> counted;
    for (const Picture &picture : pictures) {
        QCOMPARE(picture.format.width(), 2112.0);
        if (!counted.contains(picture.image.cacheKey()))
            bytes += picture.image.sizeInBytes();
        counted.insert(picture.image.cacheKey());
    }
    QVERIFY2(bytes <= RtfLimit::kMaxPictureBytes + qint64(16) * 16 * 4, qPrintable(QString::number(bytes)));
    // The first ones are drawn as sharp as the player allows; past half the
    // budget, at the shown size.
    QCOMPARE(pictures[0].image.width(), 4096);
    QCOMPARE(pictures[2].image.width(), 2112);
    QCOMPARE(pictures[8].image.width(), 2112);
}

// Text a metafile draws in a symbol font is the characters the font shows.
void TestRtfPicturesInDocument::symbolFontTextInMetafiles()
{
    QCOMPARE(SymbolFontText("ab", SymbolFont::Symbol), QStringLiteral(u"\u03b1\u03b2"));
    QCOMPARE(SymbolFontText(QByteArray("\xfc", 1), SymbolFont::Wingdings), QStringLiteral(u"\u2714"));
}

// A file with a picture from a word processor, shown in a box of the notes
// box's size.
void TestRtfPicturesInDocument::realFileWithAPicture()
{
    QFile file(QStringLiteral(KESTRUM_TEST_DATA "/rtf/libreoffice-picture.rtf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument document;
    ReadRtf(file.readAll(), &document);
    const QList<Picture> pictures = Pictures(document);
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(QSizeF(pictures.first().format.width(), pictures.first().format.height()), QSizeF(120, 60));
    QVERIFY(!pictures.first().image.isNull());
    QCOMPARE(SavedText(document), QStringLiteral("Before the picture.\n\nAfter the picture."));

    if (qEnvironmentVariableIsSet("KESTRUM_PICTURE_GRAB")) {
        QTextEdit box;
        box.resize(600, 300);
        box.setDocument(&document);
        box.show();
        box.grab().save(qEnvironmentVariable("KESTRUM_PICTURE_GRAB"));
        box.setDocument(nullptr);
    }
}

QTEST_MAIN(TestRtfPicturesInDocument)
#include "tst_rtfpictures_in_document.moc"
