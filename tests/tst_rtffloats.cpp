// Shapes the text wraps round: a picture or a text box anchored to float at
// the left or right stands at that side, and the paragraph it is anchored in
// runs beside it; in the notes box, one too wide for text beside it stands
// above the text. Each row is a small file and asserts where the float and
// the text beside it land.
#include "app/richtextbox.h"
#include "notes/noteload.h"
#include "notes/notesbox.h"
#include "notes/notetext.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/rtfreader.h"
#include "tests/testimages.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QtTest>

#include <memory>

namespace {

constexpr qreal kPageWidth = 600;
// The notes box's text, beside its scroll bar.
constexpr qreal kBoxWidth = 281 - kNotesBoxChromePixels;

enum class Lands { Left, Right, Inline, Above };

const QByteArray kWords = [] {
    QByteArray words;
    for (int i = 1; i <= 120; ++i)
        words += "Word" + QByteArray::number(i) + ' ';
    return words.trimmed();
}();

QByteArray Picture(int twips)
{
    return "{\\pict\\pngblip\\picw16\\pich16\\picwgoal" + QByteArray::number(twips) + "\\pichgoal1440 "
        + PngOf(QSize(16, 16), Qt::red).toHex() + "}";
}

// A shape of `width` twips, one inch tall, that holds `inside` (its picture
// or its text); `words` are its own (\shpwr, its place).
QByteArray Shape(const QByteArray &words, int width, const QByteArray &inside)
{
    return "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright" + QByteArray::number(width)
        + "\\shpbottom1440\\shpbxcolumn\\shpbypara" + words + inside + "}}";
}

QByteArray PictureShape(const QByteArray &words, int width = 1440, const QByteArray &after = {})
{
    return Shape(words, width,
                 "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv " + Picture(width) + "}}" + after);
}

QByteArray File(const QByteArray &anchored)
{
    return "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24 "
           "\\pard\\sa300 Before paragraph.\\par\\pard "
        + anchored + "\\par\\pard After paragraph.\\par}";
}

std::unique_ptr<QTextDocument> Built(const QByteArray &rtf, bool inBox)
{
    auto document = std::make_unique<QTextDocument>();
    if (inBox) {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("float.rtf"));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
            return nullptr;
        file.close();
        if (!LoadNote(name, document.get(), NoteFileType::RichText, kBoxWidth).ok)
            return nullptr;
    } else {
        ReadRtf(rtf, document.get());
    }
    document->setTextWidth(inBox ? kBoxWidth : kPageWidth);
    document->documentLayout()->documentSize();
    return document;
}

// The frame of the document's one shape, if it has one.
QTextFrame *ShapeFrame(QTextDocument &document)
{
    const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
    return frames.size() == 1 ? frames.front() : nullptr;
}

// The first line of the paragraph holding `needle`, in document coordinates.
QRectF FirstLineOf(QTextDocument &document, const QString &needle)
{
    const QTextCursor found = document.find(needle);
    if (found.isNull())
        return {};
    const QTextBlock block = found.block();
    const QTextLine line = block.layout()->lineAt(0);
    const QPointF origin = document.documentLayout()->blockBoundingRect(block).topLeft();
    return QRectF(origin + QPointF(line.x(), line.y()), QSizeF(line.naturalTextWidth(), line.height()));
}

// The lines of the paragraph holding `needle`, in document coordinates.
QList<QRectF> LinesOf(QTextDocument &document, const QString &needle)
{
    const QTextBlock block = document.find(needle).block();
    const QPointF origin = document.documentLayout()->blockBoundingRect(block).topLeft();
    QList<QRectF> lines;
    for (int i = 0; i < block.layout()->lineCount(); ++i) {
        const QTextLine line = block.layout()->lineAt(i);
        lines.append(
            QRectF(origin + QPointF(line.x(), line.y()), QSizeF(line.naturalTextWidth(), line.height())));
    }
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(Lands)

class tst_RtfFloats : public QObject
{
    Q_OBJECT

private slots:
    void floatsBesideText_data();
    void floatsBesideText();
    void floatsPastTheLimitStandInTheLine();
    void savedTextGainsNoLines_data();
    void savedTextGainsNoLines();
    void typingAboveAFloatMakesALine();
};

void tst_RtfFloats::floatsBesideText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<bool>("inBox");
    QTest::addColumn<Lands>("lands");
    QTest::addColumn<QString>("inside"); // text of the shape's own
    QTest::addColumn<QString>("saved");

    const QString words = QString::fromLatin1(kWords);
    const QString plain = "Before paragraph.\r\n" + words + "\r\nAfter paragraph.";
    // As Word writes a picture: its horizontal place after its picture.
    QTest::newRow("picture floats left")
        << File(PictureShape("\\shpwr2\\shpwrk0", 1440, "{\\sp{\\sn posh}{\\sv 1}}") + kWords) << false
        << Lands::Left << QString() << plain;
    QTest::newRow("picture floats right")
        << File(PictureShape("\\shpwr2\\shpwrk0", 1440, "{\\sp{\\sn posh}{\\sv 3}}") + kWords) << false
        << Lands::Right << QString() << plain;
    QTest::newRow("picture placed at the right by its edges") << File(
        Shape("\\shpleft7920\\shpright9360\\shpwr2", 1440, "{\\sp{\\sn pib}{\\sv " + Picture(1440) + "}}")
        + kWords) << false << Lands::Right << QString() << plain;
    // Word follows the shape with its result for readers that know no
    // shapes: paragraphs of their own that hold the picture again.
    QByteArray word = PictureShape("\\shpwr2\\shpwrk0", 1440, "{\\sp{\\sn posh}{\\sv 3}}");
    word.insert(word.size() - 1, "{\\shprslt\\par\\pard\\posxr\\dxfrtext180 " + Picture(1440) + "\\par}");
    QTest::newRow("picture floats right, as Word writes it")
        << File(word + kWords) << false << Lands::Right << QString() << plain;
    QTest::newRow("picture anchored inside its paragraph")
        << File("Start of text " + PictureShape("\\shpwr2", 1440, "{\\sp{\\sn posh}{\\sv 1}}") + kWords)
        << false << Lands::Left << QString()
        << "Before paragraph.\r\nStart of text " + words + "\r\nAfter paragraph.";
    // As LibreOffice writes a text frame: its text after its properties.
    QTest::newRow("text box floats right")
        << File(Shape("\\shpwr2\\shpwrk0", 2880,
                      "{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn posh}{\\sv 3}}"
                      "{\\shptxt\\pard Sidebar text.\\par\\pard}")
                + kWords)
        << false << Lands::Right << "Sidebar text."
        << "Before paragraph.\r\nSidebar text.\r\n" + words + "\r\nAfter paragraph.";
    // A positioned paragraph, as Word writes a frame.
    const QString framed = "Before paragraph.\r\nFramed paragraph text.\r\n" + words + "\r\nAfter paragraph.";
    QTest::newRow("positioned paragraph floats right")
        << File("\\posxr\\phmrg\\absw2880\\dxfrtext180 Framed paragraph text.\\par\\pard " + kWords) << false
        << Lands::Right << "Framed paragraph text." << framed;
    QTest::newRow("positioned paragraph floats left")
        << File("\\posxl\\absw2880\\dxfrtext180 Framed paragraph text.\\par\\pard " + kWords) << false
        << Lands::Left << "Framed paragraph text." << framed;
    QTest::newRow("float wider than the box stands above the text")
        << File(PictureShape("\\shpwr2", 2880, "{\\sp{\\sn posh}{\\sv 1}}") + kWords) << true << Lands::Above
        << QString() << plain;
    QTest::newRow("float that fits the box")
        << File(PictureShape("\\shpwr2", 1440, "{\\sp{\\sn posh}{\\sv 3}}") + kWords) << true << Lands::Right
        << QString() << plain;
    QTest::newRow("shape with text above and below stands above its paragraph")
        << File(PictureShape("\\shpwr1", 1440, "{\\sp{\\sn posh}{\\sv 3}}") + kWords) << false << Lands::Above
        << QString() << plain;
    QTest::newRow("inline picture stays inline")
        << File("{\\*\\shppict" + Picture(1440) + "}{\\nonshppict" + Picture(1440) + "}" + kWords) << false
        << Lands::Inline << QString() << plain;
    QTest::newRow("shape the text runs through stays inline")
        << File(PictureShape("\\shpwr3", 1440, "{\\sp{\\sn posh}{\\sv 1}}") + kWords) << false
        << Lands::Inline << QString() << plain;
}

void tst_RtfFloats::floatsBesideText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(bool, inBox);
    QFETCH(Lands, lands);
    QFETCH(QString, inside);
    QFETCH(QString, saved);

    const std::unique_ptr<QTextDocument> document = Built(rtf, inBox);
    QVERIFY2(document, "the file loads");
    QCOMPARE(NotesText(*document), saved);
    const qreal width = (inBox ? kBoxWidth : kPageWidth) - 2 * document->documentMargin();
    const qreal left = document->documentMargin();
    const QRectF text = FirstLineOf(*document, QStringLiteral("Word1 "));
    QVERIFY2(!text.isEmpty(), "the anchored paragraph is laid out");
    // Whatever the shape does, the text beside or below it stays in the box.
    for (const QRectF &line : LinesOf(*document, QStringLiteral("Word1 ")))
        QVERIFY2(line.right() <= left + width + 0.5, "no line runs past the right edge");

    QTextFrame *frame = ShapeFrame(*document);
    if (lands == Lands::Inline) {
        QVERIFY2(!frame, "the shape is no frame of its own");
        QVERIFY2(document->find(QStringLiteral("Word1 "))
                     .block()
                     .text()
                     .contains(QChar::ObjectReplacementCharacter),
                 "the picture is in the paragraph's line");
        return;
    }
    QVERIFY2(frame, "the shape has a frame of its own");
    const QRectF shape = document->documentLayout()->frameBoundingRect(frame);
    if (!inside.isEmpty()) {
        const QRectF own = FirstLineOf(*document, inside);
        QVERIFY2(shape.contains(own.center()), "the shape's text is inside its frame");
    }
    if (lands == Lands::Above) {
        QVERIFY2(text.top() >= shape.bottom() - 0.5, "the text comes below the shape");
        return;
    }
    // The paragraph's first line runs beside the shape, at its top, and
    // as far below the paragraph before as without the shape.
    QVERIFY2(qAbs(text.top() - shape.top()) < 1, "the text's first line is beside the shape's top");
    const std::unique_ptr<QTextDocument> plainFile = Built(File(kWords), inBox);
    QCOMPARE(text.top(), FirstLineOf(*plainFile, QStringLiteral("Word1 ")).top());
    if (lands == Lands::Left) {
        QVERIFY2(qAbs(shape.left() - left) < 1, "the shape stands at the left edge");
        QVERIFY2(text.left() >= shape.right() - 0.5, "the text runs right of the shape");
    } else {
        QVERIFY2(qAbs(shape.right() - (left + width)) < 1, "the shape stands at the right edge");
        QVERIFY2(text.left() < 1 + left && text.right() <= shape.left() + 0.5,
                 "the text runs left of the shape");
    }
    QVERIFY2(shape.width() < width - 90, "room is left beside the shape");
    // Below the shape the paragraph takes the whole width again.
    const QList<QRectF> lines = LinesOf(*document, QStringLiteral("Word1 "));
    QVERIFY2(lines.size() > 1 && lines.back().top() >= shape.bottom() - 0.5,
             "the paragraph runs on below the shape");
    QVERIFY2(qAbs(lines.back().left() - left) < 1, "below the shape, lines start at the left edge");
}

// Qt looks at every float for each line it lays out: past the limit, shapes
// stand in the text's line, as ones the text does not wrap round.
void tst_RtfFloats::floatsPastTheLimitStandInTheLine()
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int k = 0; k <= RtfLimit::kMaxFloats; ++k)
        rtf += "\\pard " + PictureShape("\\shpwr2", 240, "{\\sp{\\sn posh}{\\sv 1}}") + "Line "
            + QByteArray::number(k) + ".\\par ";
    QTextDocument document;
    ReadRtf(rtf + "}", &document);
    QCOMPARE(document.rootFrame()->childFrames().size(), RtfLimit::kMaxFloats);
    const QString last = QStringLiteral("Line %1.").arg(RtfLimit::kMaxFloats);
    QVERIFY(document.find(last).block().text().contains(QChar::ObjectReplacementCharacter));
}

// The empty line a float stands before where no paragraph follows it is no
// line of the saved text.
void tst_RtfFloats::savedTextGainsNoLines_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("saved");
    const QByteArray box
        = Shape("\\shpwr2", 2880,
                "{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn posh}{\\sv 3}}{\\shptxt\\pard Box\\par}");
    QTest::newRow("text box last in the file") << "{\\rtf1\\ansi Body\\par " + box + "}"
                                               << "Body\r\nBox";
    QTest::newRow("frame last in the file")
        << QByteArray("{\\rtf1\\ansi Body\\par\\pard\\posxr\\absw2000 Framed\\par}") << "Body\r\nFramed";
    QTest::newRow("frame before a table")
        << QByteArray("{\\rtf1\\ansi \\pard\\posxr\\absw2000 Framed\\par"
                      "\\trowd\\cellx3000\\pard\\intbl Cell\\cell\\row\\pard After\\par}")
        << "Framed\r\nCell\r\nAfter";
}

void tst_RtfFloats::savedTextGainsNoLines()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, saved);
    QTextDocument document;
    ReadRtf(rtf, &document);
    QVERIFY2(!document.rootFrame()->childFrames().isEmpty(), "the shape floats");
    QCOMPARE(NotesText(document), saved);
}

// Notes that start with a float start with the line of no height it stands
// below: what is typed there gets a line of its own above the float.
void tst_RtfFloats::typingAboveAFloatMakesALine()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("top.rtf"));
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi " + PictureShape("\\shpwr2", 1440, "{\\sp{\\sn posh}{\\sv 1}}") + kWords
               + "\\par}");
    file.close();
    RichTextBox box;
    box.resize(281, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LoadFile(name).ok);
    box.moveCursor(QTextCursor::Start);
    QTest::keyClicks(&box, QStringLiteral("Typed"));
    QTextDocument &notes = *box.document();
    QTextFrame *frame = ShapeFrame(notes);
    QVERIFY(frame);
    const auto above = [&] {
        const QRectF typed = FirstLineOf(notes, QStringLiteral("Typed"));
        return typed.top() >= 0
            && typed.bottom() <= notes.documentLayout()->frameBoundingRect(frame).top() + 0.5;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(above(), "the typed text stands on a line of its own above the float", 5000);
    QVERIFY(NotesText(notes).startsWith(QStringLiteral("Typed\r\nWord1 ")));
}

QTEST_MAIN(tst_RtfFloats)
#include "tst_rtffloats.moc"
