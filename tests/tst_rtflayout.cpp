// Where the text of an RTF file lands once laid out: tab stops and their
// leaders, table geometry, line and paragraph spacing, picture sizes. Each
// row is the smallest file that shows one behaviour, and asserts pixels.
#include "app/borderpainter.h"
#include "app/tabmarkpainter.h"
#include "documentquery.h"
#include "notes/rtf/rtfreader.h"
#include "tests/testimages.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtEndian>
#include <QtTest>

#include <iterator>
#include <memory>

namespace {

// In twips this is 9000; the furthest edge used below, \cellx6000, comes to 400 pixels, so no line
// wraps because of the document's own width.
constexpr qreal kWidth = 600; // wide enough for every stop below

// Wraps `body` in a minimal file whose only font is 12 pt (\fs24 counts half-points) and hands the
// laid-out document to the caller, who owns it. Positions in the body are in twips; at 96 pixels
// to the inch, 15 twips make one pixel, which is why the tests divide by 15.
std::unique_ptr<QTextDocument> Laid(const QByteArray &body)
{
    auto document = std::make_unique<QTextDocument>();
    ReadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24 " + body + "}",
            document.get());
    // The width has to be set before anything is measured, since it decides where lines break and
    // how far tables may reach.
    document->setTextWidth(kWidth);
    // The result is dropped on purpose: asking for the full size makes Qt finish the layout, which
    // it otherwise does lazily, so the helpers below read final positions.
    document->documentLayout()->documentSize();
    return document;
}

// How far down the document the line holding `needle` starts.
qreal TopOf(QTextDocument &document, const QString &needle)
{
    // The search takes the first match and ignores case, so a needle must not occur earlier in the
    // document, in either case. This holds for the other two helpers as well.
    const QTextCursor found = document.find(needle);
    if (found.isNull())
        return -1;
    const QTextBlock block = found.block();
    // The cursor counts from the start of the document, but a block's layout counts from the start
    // of the block, hence the subtraction.
    const QTextLine line = block.layout()->lineForTextPosition(found.selectionStart() - block.position());
    // A line's y is relative to its paragraph. Adding the paragraph's top makes lines comparable
    // both across paragraphs and within one, as after \line.
    return document.documentLayout()->blockBoundingRect(block).top() + line.y();
}

// Where the paragraph holding `needle` lies in the document (in a cell, the
// cell's text area), less the document's margin.
QRectF BlockRect(QTextDocument &document, const QString &needle)
{
    const QTextCursor found = document.find(needle);
    if (found.isNull())
        return {};
    // The file measures from the edge of the text area, while Qt's layout starts a margin further
    // in on both axes. Without this shift each position would be off by the margin.
    const qreal margin = document.documentMargin();
    return document.documentLayout()->blockBoundingRect(found.block()).translated(-margin, -margin);
}

// The x of the edge before character `offset` of `needle`, from the left edge
// of its paragraph (before indents; in a cell, the cell's text).
qreal XOf(QTextDocument &document, const QString &needle, int offset = 0)
{
    const QTextCursor found = document.find(needle);
    if (found.isNull())
        return -1;
    const QTextBlock block = found.block();
    // `offset` may equal the needle's length, which gives the edge after its last character: "XYZ"
    // with 3 measures where Z ends.
    const int at = found.selectionStart() - block.position() + offset;
    const QTextLine line = block.layout()->lineForTextPosition(at);
    return line.isValid() ? line.cursorToX(at) : -1;
}

// Where the baseline of the line holding `needle` lies; for "rule below
// NEEDLE", where the middle of its paragraph's bottom border lies.
qreal BaselineOrRule(QTextDocument &document, const QString &needle)
{
    static const QString rule = QStringLiteral("rule below ");
    const bool below = needle.startsWith(rule);
    const QTextCursor found = document.find(below ? needle.mid(rule.size()) : needle);
    if (found.isNull())
        return -1;
    const QTextBlock block = found.block();
    const QRectF rect = document.documentLayout()->blockBoundingRect(block);
    if (below) {
        qreal lowest = -1;
        for (const BorderStroke &stroke : ParagraphBorderStrokes(block, rect.topLeft())) {
            if (stroke.line.dy() == 0)
                lowest = std::max(lowest, stroke.line.y1());
        }
        return lowest;
    }
    const QTextLine line = block.layout()->lineForTextPosition(found.selectionStart() - block.position());
    return rect.top() + line.y() + line.ascent();
}

} // namespace

class tst_RtfLayout : public QObject
{
    Q_OBJECT

private slots:
    void tabStops_data();
    void tabStops();
    void leaders_data();
    void leaders();
    void barTabs();
    void paragraphBorders_data();
    void paragraphBorders();
    void paragraphBorderGeometry();
    void paragraphSpacing_data();
    void paragraphSpacing();
    void emptyParagraphs_data();
    void emptyParagraphs();
    void spaceAroundTables_data();
    void spaceAroundTables();
    void lineSpacing_data();
    void lineSpacing();
    void fontLinePitch_data();
    void fontLinePitch();
    void linesWithPicturesHoldThem();
    void textRunsAsWideAsItsSize_data();
    void textRunsAsWideAsItsSize();
    void eastAsianLinesKeepTheFilesPitch_data();
    void eastAsianLinesKeepTheFilesPitch();
    void narrowCellsBreakAtWords();
    void turnedRowHeights_data();
    void turnedRowHeights();
    void tableGeometry_data();
    void tableGeometry();
    void asItsWriterLaidIt_data();
    void asItsWriterLaidIt();
    void rightToLeftParagraphs_data();
    void rightToLeftParagraphs();
    void complexScriptFormats();
    void justifiedListLabels_data();
    void justifiedListLabels();
    void listLabelsAtFullSize_data();
    void listLabelsAtFullSize();
    void notesFollowAShortRule();
    void asLibreOfficeSpacesIt_data();
    void asLibreOfficeSpacesIt();
};

// Rows: a paragraph, the text to find, the character in it whose edge is
// measured, and where the file puts that edge, in twips.
void tst_RtfLayout::tabStops_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("twips");

    QTest::newRow("left stop") << QByteArray("\\tx1440 a\\tab X\\par") << "X" << 0 << 1440;
    QTest::newRow("left stop, at a size Qt draws at whole pixels")
        << QByteArray("\\fs22\\tx1440 abc\\tab X\\par") << "X" << 0 << 1440;
    QTest::newRow("right stop, at a size Qt draws at whole pixels")
        << QByteArray("\\fs22\\tqr\\tx2880 a\\tab XYZ\\par") << "XYZ" << 3 << 2880;
    QTest::newRow("measured from the paragraph's edge, not its indent")
        << QByteArray("\\li720\\tx1440 a\\tab X\\par") << "X" << 0 << 1440;
    QTest::newRow("negative indent: the stops stand from the margin")
        << QByteArray("\\li-360\\tx720 a\\tab X\\par") << "X" << 0 << 720;
    QTest::newRow("negative indent: the default stops too")
        << QByteArray("\\li-360 a\\tab X\\par") << "X" << 0 << 720;
    QTest::newRow("first-line indent") << QByteArray("\\fi720\\tx2160 a\\tab X\\par") << "X" << 0 << 2160;
    QTest::newRow("left stop, a noncharacter after it")
        << QByteArray("\\tx1440 a\\tab X\\u-1?.\\par") << "X" << 0 << 1440;
    QTest::newRow("second stop") << QByteArray("\\tx1440\\tx2880 a\\tab b\\tab X\\par") << "X" << 0 << 2880;
    QTest::newRow("a stop given again replaces it")
        << QByteArray("\\tx1440\\tqr\\tx1440 abc\\tab X\\par") << "X" << 1 << 1440;
    QTest::newRow("stops given out of order")
        << QByteArray("\\tx2880\\tx1440 a\\tab X\\par") << "X" << 0 << 1440;
    QTest::newRow("right stop: the text ends there")
        << QByteArray("\\tqr\\tx2880 a\\tab XYZ\\par") << "XYZ" << 3 << 2880;
    QTest::newRow("decimal stop: the point stands there")
        << QByteArray("\\tqdec\\tx2880 a\\tab 112.50\\par") << "." << 0 << 2880;
    QTest::newRow("decimal stop: a number with no point ends there")
        << QByteArray("\\tqdec\\tx2880 a.\\tab 11250\\par") << "11250" << 5 << 2880;
    QTest::newRow("a kind is for its own stop only")
        << QByteArray("\\tqr\\tx720\\tx2880 abcdefghijk\\tab X\\par") << "X" << 0 << 2880;
    QTest::newRow("default stops every \\deftab")
        << QByteArray("\\deftab360 a\\tab X\\par") << "X" << 0 << 360;
    QTest::newRow("default stops after the last")
        << QByteArray("\\tx300 a\\tab b\\tab X\\par") << "X" << 0 << 720;
    QTest::newRow("hanging indent: the label tabs to the indent")
        << QByteArray("\\fi-360\\li720 1.\\tab X\\par") << "X" << 0 << 720;
    QTest::newRow("hanging indent: a stop before the indent comes first")
        << QByteArray("\\fi-720\\li1440\\tx1000 1.\\tab X\\par") << "X" << 0 << 1000;
    QTest::newRow("default stops from the paragraph's edge, not the line's")
        << QByteArray("\\fi-283\\li709 12345\\tab X\\par") << "X" << 0 << 1440;
    QTest::newRow("default stops from the edge of a first line indented off the grid")
        << QByteArray("\\fi300 a\\tab X\\par") << "X" << 0 << 720;
    QTest::newRow("a bar is no stop") << QByteArray("\\tb1440 a\\tab X\\par") << "X" << 0 << 720;
    QTest::newRow("\\pard clears the stops")
        << QByteArray("\\tx3000 a\\par\\pard a\\tab X\\par") << "X" << 0 << 720;
    QTest::newRow("stops from the paragraph style")
        << QByteArray("{\\stylesheet{\\s1\\tx2000 Tabbed;}}\\pard\\s1 a\\tab X\\par") << "X" << 0 << 2000;
    QTest::newRow("the paragraph's style named again keeps its own stops")
        << QByteArray("{\\stylesheet{\\s32 Normal;}}\\pard\\s32\\tx2268{\\s32 Name\\tab X}{\\s32\\par}")
        << "X" << 0 << 2268;
    QTest::newRow("in a table cell, from the cell's edge") << QByteArray(
        "\\trowd\\trgaph0\\cellx2000\\cellx6000\\pard\\intbl a\\cell\\pard\\intbl\\tx1440 b\\tab X"
        "\\cell\\row") << "X" << 0 << 1440;
}

void tst_RtfLayout::tabStops()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, needle);
    QFETCH(int, offset);
    QFETCH(int, twips);
    const auto document = Laid(rtf);
    const qreal x = XOf(*document, needle, offset);
    // One pixel of tolerance absorbs rounding in glyph widths and positions. The -1 that XOf
    // returns for a missing needle still fails, as the smallest expected position is 24 pixels.
    QVERIFY2(qAbs(x - twips / 15.0) <= 1.0,
             qPrintable(QStringLiteral("x %1, the file puts it at %2").arg(x).arg(twips / 15.0)));
}

void tst_RtfLayout::leaders_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<int>("leader");
    QTest::newRow("dots") << QByteArray("\\tldot") << int(TabLeader::Dots);
    QTest::newRow("middle dots") << QByteArray("\\tlmdot") << int(TabLeader::MiddleDots);
    QTest::newRow("hyphens") << QByteArray("\\tlhyph") << int(TabLeader::Hyphens);
    QTest::newRow("underline") << QByteArray("\\tlul") << int(TabLeader::Underline);
    QTest::newRow("thick line") << QByteArray("\\tlth") << int(TabLeader::ThickLine);
    QTest::newRow("equals") << QByteArray("\\tleq") << int(TabLeader::Equals);
    // With no leader word the paragraph has just the right stop, and leaders() expects no run at
    // all for it.
    QTest::newRow("none") << QByteArray() << int(TabLeader::None);
}

// A table of contents' line: the leader fills the space from the title to
// the page number that a right stop puts at the right.
void tst_RtfLayout::leaders()
{
    QFETCH(QByteArray, word);
    QFETCH(int, leader);
    // The alignment and leader words come before the \tx they apply to, so `word` has to go
    // between \tqr and \tx4320.
    const auto document = Laid("\\tqr" + word + "\\tx4320 Chapter one\\tab 12\\par");
    const QTextBlock block = document->firstBlock();
    const QPointF topLeft = document->documentLayout()->blockBoundingRect(block).topLeft();
    // Runs come back in the coordinates of the `topLeft` passed in, so the checks below add its x
    // to what XOf measures within the paragraph.
    const std::vector<TabLeaderRun> runs = TabLeaderRuns(block, topLeft);
    if (leader == int(TabLeader::None)) {
        QVERIFY(runs.empty());
        return;
    }
    QCOMPARE(runs.size(), size_t(1));
    QCOMPARE(int(runs[0].leader), leader);
    // The run covers exactly the tab character: from the edge where the title ends to the edge
    // where the number starts.
    QCOMPARE(runs[0].left, topLeft.x() + XOf(*document, QStringLiteral("\t")));
    QCOMPARE(runs[0].right, topLeft.x() + XOf(*document, QStringLiteral("12")));
    // The right edge of "12" stands on the stop itself, 4320 / 15 = 288 pixels, so the leader ends
    // short of the stop by the number's width.
    QCOMPARE(XOf(*document, QStringLiteral("12"), 2), 4320 / 15.0);

    // Drawn: ink between the title and the number, on the line.
    QImage image(int(kWidth), 40, QImage::Format_RGB32);
    // A new QImage has undefined pixels. Without the fill, leftover dark ones could count as ink.
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read, so that all drawing has
        // reached the image.
        QPainter painter(&image);
        DrawTabLeader(painter, runs[0], Qt::black);
    }
    // Counts dark pixels over the image's full height, since the leaders sit at different heights
    // on the line. A low threshold of ten lets sparse dots pass as well as solid lines.
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = int(runs[0].left); x < int(runs[0].right); ++x)
            ink += qGray(image.pixel(x, y)) < 160;
    }
    QVERIFY2(ink >= 10, qPrintable(QStringLiteral("%1 pixels inked").arg(ink)));
    // The column next to the tab is left out, as smoothing may tint it; everything further left
    // must stay white.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < int(runs[0].left) - 1; ++x)
            QVERIFY2(qGray(image.pixel(x, y)) > 200, "ink before the tab");
    }
}

// A bar tab draws a vertical line through its paragraph, where it stands.
void tst_RtfLayout::barTabs()
{
    // \line makes two lines in one paragraph, so the bars must span both. \pard then clears the
    // bars for the second paragraph.
    const auto document = Laid("\\tb1440\\tb2880 one\\line two\\par\\pard three\\par");
    const QTextBlock block = document->firstBlock();
    const QRectF rect = document->documentLayout()->blockBoundingRect(block);
    const std::vector<QLineF> bars = TabBarLines(block, rect.topLeft());
    QCOMPARE(bars.size(), size_t(2));
    // 1440 / 15 = 96 and, for the second bar, 2880 / 15 = 192, both from the paragraph's left
    // edge.
    QCOMPARE(bars[0].x1(), rect.left() + 96);
    QCOMPARE(bars[1].x1(), rect.left() + 192);
    QCOMPARE(bars[0].y1(), rect.top());
    // The bar ends at the bottom of the last line, computed from the line itself.
    QCOMPARE(bars[0].y2(), rect.top() + block.layout()->lineAt(1).y() + block.layout()->lineAt(1).height());
    QVERIFY(TabBarLines(block.next(), rect.topLeft()).empty());
}

// Rows: paragraphs with borders, the one looked at, and the lines drawn for
// it: above, below, left or right of its text. Paragraphs with the same
// borders share one frame, as word processors draw it.
void tst_RtfLayout::paragraphBorders_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("lines");
    QTest::newRow("top") << QByteArray("\\brdrt\\brdrs\\brdrw30\\brsp90 one\\par\\pard two\\par") << "one"
                         << "above";
    QTest::newRow("box") << QByteArray("\\box\\brdrs one\\par\\pard two\\par") << "one"
                         << "above below left right";
    QTest::newRow("\\pard ends the border") << QByteArray("\\box\\brdrs one\\par\\pard two\\par") << "two"
                                            << "";
    QTest::newRow("one frame round two: the first")
        << QByteArray("\\box\\brdrs one\\par two\\par\\pard three\\par") << "one"
        << "above left right";
    QTest::newRow("one frame round two: the second")
        << QByteArray("\\box\\brdrs one\\par two\\par\\pard three\\par") << "two"
        << "below left right";
    QTest::newRow("another indent, another frame")
        << QByteArray("\\box\\brdrs one\\par\\li720 two\\par") << "two"
        << "above below left right";
    QTest::newRow("a line between paragraphs of one frame")
        << QByteArray("\\brdrt\\brdrs\\brdrb\\brdrs\\brdrbtw\\brdrs one\\par two\\par") << "two"
        << "above below";
    QTest::newRow("double: two lines") << QByteArray("\\brdrb\\brdrdb\\brdrw15 one\\par") << "one"
                                       << "below below";
    QTest::newRow("a border with no line") << QByteArray("\\brdrb\\brdrnone one\\par") << "one"
                                           << "";
    QTest::newRow("a cell's borders are not its paragraph's")
        << QByteArray("\\trowd\\clbrdrb\\brdrs\\brdrw30\\cellx2000\\intbl one\\cell\\row") << "one"
        << "";
    QTest::newRow("in a cell") << QByteArray("\\trowd\\cellx3000\\intbl\\brdrb\\brdrs one\\cell\\row")
                               << "one"
                               << "below";
}

void tst_RtfLayout::paragraphBorders()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, needle);
    QFETCH(QString, lines);
    const auto document = Laid(rtf);
    const QTextBlock block = document->find(needle).block();
    QVERIFY(block.isValid());
    const QRectF rect = document->documentLayout()->blockBoundingRect(block);
    const qreal top = TopOf(*document, needle);
    const QTextLine last = block.layout()->lineAt(block.layout()->lineCount() - 1);
    const qreal bottom = rect.top() + last.y() + block.blockFormat().lineHeight(last.height(), 1);
    QStringList drawn;
    for (const BorderStroke &stroke : ParagraphBorderStrokes(block, rect.topLeft())) {
        const QLineF &line = stroke.line;
        if (line.dy() == 0)
            drawn << (line.y1() < top ? "above" : line.y1() > bottom ? "below" : "across");
        else
            drawn << (line.x1() < rect.center().x() ? "left" : "right");
    }
    std::sort(drawn.begin(), drawn.end(), [](const QString &a, const QString &b) {
        const QStringList order {"above", "across", "below", "left", "right"};
        return order.indexOf(a) < order.indexOf(b);
    });
    QCOMPARE(drawn.join(' '), lines);
}

// A box's lines lie their space (\brsp) from the text, as thick as \brdrw,
// round the paragraph's indents; above and below they make room for
// themselves.
void tst_RtfLayout::paragraphBorderGeometry()
{
    const auto plain = Laid("\\li720\\ri720 one\\par");
    const auto document = Laid("\\li720\\ri720\\box\\brdrs\\brdrw30\\brsp60 one\\par");
    const qreal margin = document->documentMargin();
    const qreal top = TopOf(*document, "one");
    QCOMPARE(top, TopOf(*plain, "one") + 6); // 4 px of space and 2 of line
    const QTextBlock block = document->firstBlock();
    const QRectF rect = document->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineAt(0);
    const qreal bottom = rect.top() + line.y() + block.blockFormat().lineHeight(line.height(), 1);
    const qreal left = margin + 48;
    const qreal right = kWidth - margin - 48;
    QMap<QString, QLineF> sides;
    for (const BorderStroke &stroke : ParagraphBorderStrokes(block, rect.topLeft())) {
        QCOMPARE(stroke.width, 2.0);
        const QLineF &l = stroke.line;
        sides.insert(l.dy() == 0 ? (l.y1() < top ? "top" : "bottom") : (l.x1() < left ? "left" : "right"), l);
    }
    QCOMPARE(sides.size(), 4);
    QCOMPARE(sides["top"], QLineF(left - 6, top - 5, right + 6, top - 5));
    QCOMPARE(sides["bottom"], QLineF(left - 6, bottom + 5, right + 6, bottom + 5));
    QCOMPARE(sides["left"], QLineF(left - 5, top - 6, left - 5, bottom + 6));
    QCOMPARE(sides["right"], QLineF(right + 5, top - 6, right + 5, bottom + 6));
}

// Rows: two paragraphs "one" and "two" with spacing words, and the space the
// file puts between them beyond the lines' own height, in twips.
void tst_RtfLayout::paragraphSpacing_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("twips");
    QTest::newRow("none") << QByteArray("one\\par two\\par") << 0;
    QTest::newRow("space after and before add up")
        << QByteArray("\\sa200 one\\par\\pard\\sb300 two\\par") << 500;
    QTest::newRow("space before given at the paragraph's end")
        << QByteArray("one\\par two\\sb300\\par") << 300;
    QTest::newRow("space after given at the paragraph's end")
        << QByteArray("one\\sa300\\par\\pard two\\par") << 300;
    QTest::newRow("automatic spacing: 14 pt between, not twice")
        << QByteArray("\\sbauto1\\saauto1\\sb100\\sa100 one\\par two\\par") << 280;
    QTest::newRow("contextual spacing: none between paragraphs of one style")
        << QByteArray("\\s1\\contextualspace\\sa200 one\\par two\\par") << 0;
    QTest::newRow("contextual spacing: the space to another style stays")
        << QByteArray("\\s1\\contextualspace\\sa200 one\\par\\pard\\s2\\sb100 two\\par") << 300;
    QTest::newRow("a bottom border: its space and line")
        << QByteArray("\\brdrb\\brdrs\\brdrw15\\brsp60 one\\par\\pard two\\par") << 75;
    QTest::newRow("borders of two frames: both")
        << QByteArray("\\brdrb\\brdrs one\\par\\pard\\brdrt\\brdrs\\brdrw30 two\\par") << 45;
    QTest::newRow("one frame: nothing between") << QByteArray("\\box\\brdrs\\brsp100 one\\par two\\par") << 0;
    QTest::newRow("automatic spacing: none between list items")
        << QByteArray("\\ls1\\sbauto1\\saauto1 one\\par two\\par") << 0;
}

void tst_RtfLayout::paragraphSpacing()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, twips);
    // The distance between two unspaced paragraphs is the lines' own height. Subtracting it leaves
    // just the spacing, whatever font is installed.
    const auto plain = Laid("one\\par two\\par");
    const qreal pitch = TopOf(*plain, QStringLiteral("two")) - TopOf(*plain, QStringLiteral("one"));
    const auto document = Laid(rtf);
    const qreal gap
        = TopOf(*document, QStringLiteral("two")) - TopOf(*document, QStringLiteral("one")) - pitch;
    QVERIFY2(qAbs(gap - twips / 15.0) <= 1.0,
             qPrintable(QStringLiteral("%1 px between, the file puts %2").arg(gap).arg(twips / 15.0)));
}

// An empty paragraph is a line of its own mark's font, with its spacing,
// wherever it stands: rows give a file with empty paragraphs before "two",
// the same file without them, and the lines of the document's font the
// empty ones take, beside their space in twips.
void tst_RtfLayout::emptyParagraphs_data()
{
    QTest::addColumn<QByteArray>("with");
    QTest::addColumn<QByteArray>("without");
    QTest::addColumn<qreal>("lines");
    QTest::addColumn<int>("twips");
    const QByteArray table = "one\\par\\trowd\\cellx2000\\intbl cell\\cell\\row";
    QTest::newRow("after a table, with space after")
        << table + "\\pard\\sa300\\par\\pard two\\par" << table + "\\pard two\\par" << 1.0 << 300;
    QTest::newRow("between two tables")
        << table + "\\pard\\par\\trowd\\cellx2000\\intbl two\\cell\\row"
        << table + "\\pard\\trowd\\cellx2000\\intbl two\\cell\\row" << 1.0 << 0;
    QTest::newRow("after large text, in its own mark's size")
        << QByteArray("{\\fs72 one BIG\\par}\\par\\par two\\par")
        << QByteArray("{\\fs72 one BIG\\par}two\\par") << 2.0 << 0;
    QTest::newRow("in a large mark's size")
        << QByteArray("one\\par{\\fs48\\par}two\\par") << QByteArray("one\\par two\\par") << 2.0 << 0;
}

void tst_RtfLayout::emptyParagraphs()
{
    QFETCH(QByteArray, with);
    QFETCH(QByteArray, without);
    QFETCH(qreal, lines);
    QFETCH(int, twips);
    const auto plain = Laid("one\\par two\\par");
    const qreal pitch = TopOf(*plain, QStringLiteral("two")) - TopOf(*plain, QStringLiteral("one"));
    const auto spaced = Laid(with);
    const auto packed = Laid(without);
    const qreal taken = TopOf(*spaced, QStringLiteral("two")) - TopOf(*packed, QStringLiteral("two"));
    const qreal wanted = lines * pitch + twips / 15.0;
    QVERIFY2(qAbs(taken - wanted) <= 2.0,
             qPrintable(QStringLiteral("%1 px taken, %2 wanted").arg(taken).arg(wanted)));
}

// The space word processors keep around a table, as emptyParagraphs
// measures it: empty paragraphs before it, the space after a paragraph
// before it and the space before a paragraph after it.
void tst_RtfLayout::spaceAroundTables_data()
{
    QTest::addColumn<QByteArray>("with");
    QTest::addColumn<QByteArray>("without");
    QTest::addColumn<qreal>("lines");
    QTest::addColumn<int>("twips");
    const QByteArray row = "\\trowd\\cellx2000\\intbl ";
    const QByteArray table = "one\\par" + row + "cell\\cell\\row";
    QTest::newRow("one empty paragraph before a table") << "one\\par\\par" + row + "two\\cell\\row"
                                                        << "one\\par" + row + "two\\cell\\row" << 1.0 << 0;
    QTest::newRow("two empty paragraphs before a table") << "one\\par\\par\\par" + row + "two\\cell\\row"
                                                         << "one\\par" + row + "two\\cell\\row" << 2.0 << 0;
    QTest::newRow("an empty paragraph's space after, between two tables")
        << table + "\\pard\\sa300\\par" + row + "two\\cell\\row" << table + "\\pard" + row + "two\\cell\\row"
        << 1.0 << 300;
    QTest::newRow("space before a paragraph after a table")
        << table + "\\pard\\sb300 two\\par" << table + "\\pard two\\par" << 0.0 << 300;
    QTest::newRow("space after a paragraph before a table")
        << "\\sa400 one\\par" + row + "two\\cell\\row"
        << "one\\par" + row + "two\\cell\\row" << 0.0 << 400;
}

void tst_RtfLayout::spaceAroundTables()
{
    emptyParagraphs();
}

// Rows: \\sl and \\slmult over two lines of one paragraph, and the pitch the
// file asks for: in pixels, or as a multiple of the single line's.
void tst_RtfLayout::lineSpacing_data()
{
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<qreal>("pixels");
    QTest::addColumn<qreal>("lines");
    // A negative \sl is an exact height: 300 / 15 = 20 pixels. Each row fills either `pixels` or
    // `lines` and leaves the other at 0.
    QTest::newRow("exactly 15 pt") << QByteArray("\\sl-300") << 20.0 << 0.0;
    QTest::newRow("at least 30 pt") << QByteArray("\\sl600") << 40.0 << 0.0;
    // 20 twips are little more than one pixel, so the minimum has no effect and the line keeps its
    // single height.
    QTest::newRow("at least, lower than the line") << QByteArray("\\sl20") << 0.0 << 1.0;
    // With \slmult1 the value counts in 240ths of a line: 360 / 240 = 1.5, and 480 / 240 = 2 in
    // the next row.
    QTest::newRow("one and a half lines") << QByteArray("\\sl360\\slmult1") << 0.0 << 1.5;
    QTest::newRow("double") << QByteArray("\\sl480\\slmult1") << 0.0 << 2.0;
}

void tst_RtfLayout::lineSpacing()
{
    QFETCH(QByteArray, words);
    QFETCH(qreal, pixels);
    QFETCH(qreal, lines);
    // \line keeps both lines in one paragraph, so no paragraph spacing enters the measured pitch.
    const auto plain = Laid("one\\line two\\par");
    const qreal single = TopOf(*plain, QStringLiteral("two")) - TopOf(*plain, QStringLiteral("one"));
    const auto document = Laid(words + " one\\line two\\par");
    const qreal pitch = TopOf(*document, QStringLiteral("two")) - TopOf(*document, QStringLiteral("one"));
    const qreal expected = pixels > 0 ? pixels : lines * single;
    QVERIFY2(qAbs(pitch - expected) <= 1.0,
             qPrintable(QStringLiteral("pitch %1, the file asks for %2").arg(pitch).arg(expected)));
}

// A font's single line as word processors space it: its hhea table's
// ascender, descender and line gap, over its head table's units per em, as
// Debian 12's font files give them. The other lines a font's tables give
// differ: Liberation Serif's OS/2 typographic line is 1.059 em and its
// Windows line 1.107 em, against 1.150; DejaVu Sans's typographic line is
// 1.200 em, against 1.164; Qt spaces Carlito's lines 1.44 em apart (its
// Windows line and the line gap), against 1.221. So a line taken from
// anywhere else fails a row.
struct FontLine
{
    const char *family;
    int ascender;
    int descender;
    int lineGap;
    int unitsPerEm;
};
constexpr FontLine kFontLines[] = {
    {"Carlito", 1536, -512, 452, 2048},
    {"Liberation Serif", 1825, -443, 87, 2048},
    {"DejaVu Sans", 1901, -483, 0, 2048},
};

// Whether the font installed here is the one the figures above were read
// from: its tables hold the same values.
static bool HasTheseTables(const QFont &font, const FontLine &line)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    if (head.size() < 20 || hhea.size() < 10)
        return false;
    const auto at = [](const QByteArray &table, int offset) {
        return int(qFromBigEndian<qint16>(table.constData() + offset));
    };
    return at(hhea, 4) == line.ascender && at(hhea, 6) == line.descender && at(hhea, 8) == line.lineGap
        && quint16(at(head, 18)) == line.unitsPerEm;
}

// Single-spaced lines are as far apart as word processors put them, also in
// fonts whose Windows metrics are taller than their line (Carlito, the
// stand-in for Calibri): 1.22 em, where Qt would space them 1.44 em apart;
// and at sizes Qt draws at whole pixels (11 pt: 15 px, not 14.67), whose
// lines it would round up to whole pixels too.
void tst_RtfLayout::fontLinePitch_data()
{
    QTest::addColumn<int>("font"); // in kFontLines
    QTest::addColumn<int>("halfPoints");
    QTest::addColumn<QByteArray>("spacing");
    QTest::addColumn<QByteArray>("between"); // a line break or a paragraph's end
    QTest::addColumn<qreal>("lines");
    for (int font = 0; font < int(std::size(kFontLines)); ++font) {
        const char *family = kFontLines[font].family;
        QTest::addRow("%s, single", family) << font << 22 << QByteArray() << QByteArray("\\line") << 1.0;
        QTest::addRow("%s, single, 10 pt paragraphs", family)
            << font << 20 << QByteArray() << QByteArray("\\par") << 1.0;
        QTest::addRow("%s, double", family)
            << font << 24 << QByteArray("\\sl480\\slmult1") << QByteArray("\\line") << 2.0;
    }
}

void tst_RtfLayout::fontLinePitch()
{
    QFETCH(int, font);
    QFETCH(int, halfPoints);
    QFETCH(QByteArray, spacing);
    QFETCH(QByteArray, between);
    QFETCH(qreal, lines);
    const FontLine &line = kFontLines[font];
    const QString family = QString::fromLatin1(line.family);
    QFont qfont(family);
    qfont.setPointSizeF(halfPoints / 2.0);
    if (QFontInfo(qfont).family() != family)
        QSKIP("the font is not installed here");
    if (!HasTheseTables(qfont, line))
        QSKIP("another version of the font is installed here");
    auto document = std::make_unique<QTextDocument>();
    ReadRtf("{\\rtf1{\\fonttbl{\\f0 " + family.toLatin1() + ";}}\\f0\\fs" + QByteArray::number(halfPoints)
                + spacing + " one" + between + " two\\par}",
            document.get());
    document->setTextWidth(kWidth);
    document->documentLayout()->documentSize();
    const qreal pitch = TopOf(*document, QStringLiteral("two")) - TopOf(*document, QStringLiteral("one"));
    const qreal pixels = halfPoints / 2.0 * 96 / 72; // the offscreen screen's dpi
    const qreal em = qreal(line.ascender - line.descender + line.lineGap) / line.unitsPerEm;
    const qreal expected = lines * em * pixels;
    QVERIFY2(qAbs(pitch - expected) <= 0.5 * lines,
             qPrintable(QStringLiteral("pitch %1, the font's line %2").arg(pitch).arg(expected)));
}

// Text is as wide as at its size exactly, which Qt draws at whole pixels:
// 11 pt at 15 px ran 2.3 % wider than in word processors, 10 pt 2.5 %
// narrower. At 12 pt (16 px) Qt's size is exact; the others are measured
// against it.
void tst_RtfLayout::textRunsAsWideAsItsSize_data()
{
    QTest::addColumn<int>("halfPoints");
    for (const int halfPoints : {20, 21, 22, 18})
        QTest::addRow("%g pt", halfPoints / 2.0) << halfPoints;
}

void tst_RtfLayout::textRunsAsWideAsItsSize()
{
    QFETCH(int, halfPoints);
    const QByteArray text = "The quick brown fox jumps over the lazy dog while the party rests.";
    const auto width = [&](int size) {
        const auto document = Laid("\\fs" + QByteArray::number(size) + " " + text + "\\par");
        return document->firstBlock().layout()->lineAt(0).naturalTextWidth();
    };
    const qreal expected = width(24) * halfPoints / 24;
    const qreal actual = width(halfPoints);
    QVERIFY2(qAbs(actual - expected) <= 0.008 * expected,
             qPrintable(QStringLiteral("%1 px wide, at its size %2").arg(actual).arg(expected)));
}

// Qt scales a line holding a picture as a whole: in a font whose lines are
// scaled to its own height, the text after the picture would run into it.
void tst_RtfLayout::linesWithPicturesHoldThem()
{
    if (QFontInfo(QFont("Carlito")).family() != "Carlito")
        QSKIP("the font is not installed here");
    auto document = std::make_unique<QTextDocument>();
    ReadRtf("{\\rtf1{\\fonttbl{\\f0 Carlito;}}\\f0\\fs22 {\\pict\\pngblip\\picwgoal1500\\pichgoal1500 "
                + PngOf(QSize(10, 10), Qt::red).toHex() + "}\\line below\\par}",
            document.get());
    document->setTextWidth(kWidth);
    document->documentLayout()->documentSize();
    const QTextBlock block = document->firstBlock();
    const QTextLine picture = block.layout()->lineAt(0);
    QVERIFY(picture.height() >= 100);
    QVERIFY2(TopOf(*document, "below") >= document->documentLayout()->blockBoundingRect(block).top()
                     + picture.y() + picture.height() - 1, // Qt's own rounding
             "the line below starts under the picture");
}

// Japanese in a Japanese font the system lacks is drawn in a fallback font
// with metrics of its own; its lines keep the pitch of the file's font, as
// the Latin lines around them do.
void tst_RtfLayout::eastAsianLinesKeepTheFilesPitch_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("a font Qt spaces as its own line height says") << "Liberation Serif";
    QTest::newRow("a font Qt spaces wider") << "Carlito";
}

void tst_RtfLayout::eastAsianLinesKeepTheFilesPitch()
{
    QFETCH(QString, family);
    if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
        QSKIP("no font here draws Japanese");
    if (QFontInfo(QFont(family)).family() != family)
        QSKIP("the font is not installed here");
    const auto laid = [&](const QByteArray &body) {
        auto document = std::make_unique<QTextDocument>();
        ReadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 " + family.toLatin1()
                    + ";}{\\f1\\fnil\\fcharset128 MS Mincho;}}\\f0\\fs21 " + body + "}",
                document.get());
        document->setTextWidth(kWidth);
        document->documentLayout()->documentSize();
        return document;
    };
    const auto document
        = laid("Latin one\\par{\\f1 \\u26085?\\u26412?}\\par Mixed {\\f1 \\u26085?}\\line two\\par "
               "Latin three\\par");
    const auto latin = laid("one\\par two\\par");
    const qreal pitch = TopOf(*latin, "two") - TopOf(*latin, "one");
    // Four lines down: the Japanese one, the mixed one and its second.
    QCOMPARE(TopOf(*document, "Latin three") - TopOf(*document, "Latin one"), 4 * pitch);
}

// A narrow cell breaks its lines between words, and inside a word only where
// the word alone is wider than the cell.
void tst_RtfLayout::narrowCellsBreakAtWords()
{
    // The first cell is 900 / 15 = 60 pixels wide and the second, from 900 to 1500, is 40. With
    // \trgaph0 the text has the full width of each.
    const auto document = Laid("\\trowd\\trgaph0\\cellx900\\cellx1500\\pard\\intbl Dex Str Wis\\cell "
                               "Constitution\\cell\\row\\pard after\\par");
    const QTextBlock words = document->find(QStringLiteral("Dex")).block();
    QStringList lines;
    for (int i = 0; i < words.layout()->lineCount(); ++i) {
        const QTextLine line = words.layout()->lineAt(i);
        // A line includes the space it breaks at, which trimmed() takes off before the comparison.
        lines << words.text().mid(line.textStart(), line.textLength()).trimmed();
    }
    QCOMPARE(lines, QStringList({QStringLiteral("Dex Str"), QStringLiteral("Wis")}));
    const QTextBlock longWord = document->find(QStringLiteral("Constitution")).block();
    QVERIFY(longWord.layout()->lineCount() >= 2);
    // The first piece of the broken word must fit the 40-pixel cell; the half pixel allows for
    // rounding.
    QVERIFY(longWord.layout()->lineAt(0).naturalTextWidth() <= 40.5);
}

// A row of turned cells (\cltxbtlr, \cltxtbrl) is as tall as its longest
// line turned, at the text's own size, unless the row's height is exact or
// taller; \cltxlrtbv turns only East Asian characters, and runs across.
// Rows: the row's cell definitions and text, its longest line, and the
// row's height in pixels (-1: the longest line's width; -2: the same row's
// with its text across, \\cltxlrtb).
void tst_RtfLayout::turnedRowHeights_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("longest");
    QTest::addColumn<qreal>("height");

    QTest::newRow("turned left") << QByteArray(
        "\\cltxbtlr\\cellx600\\cellx1800\\pard\\intbl Constitution\\cell a")
                                 << "Constitution" << -1.0;
    QTest::newRow("turned right, line breaks and paragraphs")
        << QByteArray("\\cltxtbrl\\cellx600\\cellx1800\\pard\\intbl Str\\line Dexterity\\par Wis\\cell a")
        << "Dexterity" << -1.0;
    QTest::newRow("a row of names") << QByteArray(
        "\\cltxbtlr\\cellx600\\cltxbtlr\\cellx1200\\cltxtbrlv\\cellx1800"
        "\\pard\\intbl Ann\\cell Johnatan Fredericson\\cell Bo Li\\cell a")
                                    << "Johnatan Fredericson" << -1.0;
    QTest::newRow("an exact height holds")
        << QByteArray("\\trrh-900\\cltxbtlr\\cellx600\\cellx1800\\pard\\intbl "
                      "Johnatan Fredericson\\cell a")
        << "Johnatan" << 60.0;
    QTest::newRow("a taller height holds")
        << QByteArray("\\trrh2400\\cltxbtlr\\cellx600\\cellx1800\\pard\\intbl "
                      "Johnatan Fredericson\\cell a")
        << "Johnatan" << 160.0;
    // Across, a word wider than its cell breaks, as ever.
    QTest::newRow("East Asian turn runs across")
        << QByteArray("\\cltxlrtbv\\cellx600\\cellx1800\\pard\\intbl Constitution\\cell a") << "Constitution"
        << -2.0;
}

void tst_RtfLayout::turnedRowHeights()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, longest);
    QFETCH(qreal, height);
    const auto heightOf = [&](const QByteArray &row) {
        const auto document = Laid("\\trowd\\trgaph0" + row
                                   + "\\cell\\row\\trowd\\trgaph0\\cellx600\\pard\\intbl below"
                                     "\\cell\\row\\pard after\\par");
        return TopOf(*document, QStringLiteral("below")) - TopOf(*document, longest);
    };
    const auto document = Laid("\\trowd\\trgaph0" + row + "\\cell\\row");
    QCOMPARE(FormatAt(*document, longest).fontPointSize(), 12.0);
    if (height == -1)
        height = QFontMetricsF(FormatAt(*document, longest).font()).horizontalAdvance(longest);
    else if (height == -2)
        height = heightOf(QByteArray(row).replace("cltxlrtbv", "cltxlrtb"));
    const qreal rowHeight = heightOf(row);
    QVERIFY2(std::abs(rowHeight - height) <= 4,
             qPrintable(QStringLiteral("row %1 px, %2 px due").arg(rowHeight).arg(height)));
}

// Rows: a table, a cell's text, and where the file puts that text: its left
// edge, the width it has and its top, in twips (-1: not checked).
void tst_RtfLayout::tableGeometry_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("top");

    const QByteArray twoRows = "\\trowd\\trgaph0\\cellx1000\\cellx5000\\pard\\intbl a\\cell b\\cell\\row";
    QTest::newRow("cells at their edges") << twoRows << "b" << 1000 << 4000 << 0;
    QTest::newRow("a row's own cells, its definition after them") << twoRows
            + "\\pard\\intbl c\\cell d\\cell e\\cell\\trowd\\trgaph0\\cellx2000\\cellx3000\\cellx5000\\row"
                                                                  << "e" << 3000 << 2000 << -1;
    QTest::newRow("a row defined again mid-table")
        << twoRows + "\\trowd\\trgaph0\\cellx3000\\cellx4000\\pard\\intbl c\\cell d\\cell\\row"
        << "d" << 3000 << 1000 << -1;
    QTest::newRow("the gap is padding inside the cell")
        << QByteArray("\\trowd\\trgaph108\\cellx1500\\cellx4500\\pard\\intbl a\\cell b\\cell\\row") << "b"
        << 1500 + 108 << 3000 - 216 << -1;
    QTest::newRow("cell padding inside the cell") << QByteArray(
        "\\trowd\\trgaph0\\cellx1500\\clpadl300\\clpadfl3\\cellx4500\\pard\\intbl a\\cell b\\cell\\row")
                                                  << "b" << 1800 << 2700 << -1;
    QTest::newRow("the row's left edge")
        << QByteArray("\\trowd\\trgaph0\\trleft600\\cellx1500\\pard\\intbl a\\cell\\row") << "a" << 600 << 900
        << -1;
    // Word's own default: the text on the body's edge, the border out in
    // the margin; no further left than that, where the box has no margin.
    QTest::newRow("a row left of the body by its gap")
        << QByteArray("\\trowd\\trgaph108\\trleft-108\\cellx1500\\pard\\intbl a\\cell\\row") << "a" << 0
        << 1500 - 108 << -1;
    QTest::newRow("a row far left of the body")
        << QByteArray("\\trowd\\trgaph108\\trleft-2000\\cellx1500\\pard\\intbl a\\cell\\row") << "a" << 0
        << 3500 - 216 << -1;
    QTest::newRow("a row at least as tall as \\trrh")
        << QByteArray("\\trowd\\trgaph0\\trrh900\\cellx1500\\pard\\intbl a\\cell\\row"
                      "\\trowd\\trgaph0\\cellx1500\\pard\\intbl b\\cell\\row")
        << "b" << 0 << 1500 << 900;
    // The row's height holds its text: two lines, or a picture and a line,
    // are no taller than the row asks.
    QTest::newRow("a row as tall as \\trrh, its cell two lines")
        << QByteArray("\\trowd\\trgaph0\\trrh1440\\cellx1500\\pard\\intbl two\\line lines\\cell\\row"
                      "\\trowd\\trgaph0\\cellx1500\\pard\\intbl b\\cell\\row")
        << "b" << 0 << 1500 << 1440;
    QTest::newRow("a row as tall as \\trrh, its cell a picture and a line")
        << "\\trowd\\trgaph0\\trrh2552\\cellx3000\\pard\\intbl {\\pict\\pngblip\\picwgoal1500\\pichgoal1500 "
            + PngOf(QSize(10, 10), Qt::red).toHex() + "}\\line caption\\cell\\row"
            + "\\trowd\\trgaph0\\cellx3000\\pard\\intbl b\\cell\\row"
        << "b" << 0 << 3000 << 2552;
    QTest::newRow("a row of an exact height")
        << QByteArray("\\trowd\\trgaph0\\trrh-600\\cellx1500\\pard\\intbl a\\cell\\row"
                      "\\trowd\\trgaph0\\cellx1500\\pard\\intbl b\\cell\\row")
        << "b" << 0 << 1500 << 600;
    QTest::newRow("a nested table inside its cell") << QByteArray(
        "\\trowd\\trgaph0\\cellx3000\\cellx6000\\pard\\intbl a\\cell\\pard\\intbl\\itap2 x\\nestcell "
        "y\\nestcell{\\*\\nesttableprops\\trowd\\trgaph0\\cellx1000\\cellx2500\\nestrow}"
        "\\pard\\intbl\\itap1 \\cell\\row") << "y" << 3000 + 1000
                                                    << 1500 << 0;
    // Its \cellx count from the cell's left edge, as in word processors;
    // wider than the cell, it is narrowed to fit, its columns in proportion.
    QTest::newRow("a nested table wider than its cell") << QByteArray(
        "\\trowd\\trgaph0\\cellx3000\\cellx6000\\pard\\intbl a\\cell\\pard\\intbl\\itap2 x\\nestcell "
        "y\\nestcell{\\*\\nesttableprops\\trowd\\trgaph0\\cellx2000\\cellx4000\\nestrow}"
        "\\pard\\intbl\\itap1 \\cell\\row") << "y" << 3000 + 1500
                                                        << 1500 << 0;
}

void tst_RtfLayout::tableGeometry()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, needle);
    QFETCH(int, left);
    QFETCH(int, width);
    QFETCH(int, top);
    // The paragraph after the table comes last, so its "a" and "e" cannot be found before those of
    // the cells.
    const auto document = Laid(rtf + "\\pard after\\par");
    const QRectF rect = BlockRect(*document, needle);
    // A negative expectation accepts any position, for rows whose top depends on the height of the
    // font's lines.
    const auto near = [](qreal pixels, int twips) { return twips < 0 || qAbs(pixels - twips / 15.0) <= 1.0; };
    QVERIFY2(near(rect.left(), left) && near(rect.width(), width) && near(rect.top(), top),
             qPrintable(QStringLiteral("text at %1,%2 and %3 wide; the file puts it at %4,%5 and %6 wide")
                            .arg(rect.left())
                            .arg(rect.top())
                            .arg(rect.width())
                            .arg(left / 15.0)
                            .arg(top / 15.0)
                            .arg(width / 15.0)));
}

// Rows: a file as a writer wrote it, a plainer file a word processor lays out
// the same, and words that land in the same place in both (the left end of
// each word's first line, its top); the text is the same too.
void tst_RtfLayout::asItsWriterLaidIt_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<QStringList>("needles");
    const QStringList frame {"Sidebar", "motto", "two"};
    QTest::newRow("a text box's text, where it is anchored")
        << QByteArray("\\pard one\\par\\pard{\\shp{\\*\\shpinst\\shpleft3402\\shpright6237"
                      "{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt\\ql Sidebar\\par motto\\par\\pard}}}"
                      "two\\par")
        << QByteArray("one\\par Sidebar\\par motto\\par two\\par") << frame;
    QTest::newRow("a text box interrupting a paragraph")
        << QByteArray("one {\\shp{\\*\\shpinst{\\shptxt\\pard\\plain\\f0 Sidebar\\par motto}}"
                      "{\\shprslt{\\pard copy\\par}}}two\\par")
        << QByteArray("one \\par Sidebar\\par motto\\par two\\par") << frame;
    const QByteArray outline = "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc255\\leveljc0"
                               "\\levelfollow2{\\leveltext \\'00;}{\\levelnumbers;}\\fi0\\li0}\\listid1}}"
                               "{\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}";
    QTest::newRow("a heading's empty outline label")
        << outline + "\\pard\\plain\\fs36{\\listtext\\pard\\plain \\tab}\\ls1\\li0\\fi0 The Sunken Keep\\par"
        << QByteArray("\\pard\\plain\\fs36 The Sunken Keep\\par") << QStringList {"The", "Keep"};
    QTest::newRow("a SYMBOL field outside a group of its own")
        << QByteArray("(\\field{\\*\\fldinst SYMBOL 74 \\\\f \"Wingdings\" \\\\s 12}{\\fldrslt }) end\\par")
        << QByteArray("(\\u9786?) end\\par") << QStringList {"end"};
    QTest::newRow("a style's spacing the paragraph leaves out") << QByteArray(
        "{\\stylesheet{Normal;}{\\s1\\sa600\\li720 Spaced;}}\\pard\\plain\\s1 A\\par\\pard\\plain\\s1 B\\par")
                                                                << QByteArray("A\\par B\\par")
                                                                << QStringList {"A", "B"};
    QTest::newRow("Times, in the face made to its metrics")
        << QByteArray("{\\fonttbl{\\f1\\froman Times;}}\\f1 one\\par two\\par three\\par")
        << QByteArray("{\\fonttbl{\\f1\\froman Liberation Serif;}}\\f1 one\\par two\\par three\\par")
        << QStringList {"two", "three"};
    QTest::newRow("an alignment given before the paragraph's style word") << QByteArray(
        "{\\stylesheet{\\s28 Normal;}{\\s1\\qc Centred;}}\\pard\\plain\\qr\\s28{\\s28 Right}\\par"
        "\\pard\\plain\\qr\\s1 Also\\par") << QByteArray("\\pard\\qr Right\\par\\pard\\qr Also\\par")
                                                                          << QStringList {"Right", "Also"};
    QTest::newRow("a shadowed box after a plain one, framed apart")
        << QByteArray("\\pard\\box\\brdrs\\brsp40 A\\par\\pard\\box\\brdrsh\\brsp40 B\\par\\pard C\\par")
        << QByteArray("\\pard\\box\\brdrs\\brsp40 A\\par\\pard\\box\\brdrdot\\brsp40 B\\par\\pard C\\par")
        << QStringList {"B", "C"};
}

void tst_RtfLayout::asItsWriterLaidIt()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, reference);
    QFETCH(QStringList, needles);
    const auto document = Laid(rtf);
    const auto expected = Laid(reference);
    QCOMPARE(document->toPlainText(), expected->toPlainText());
    for (const QString &needle : needles) {
        const QPointF at(XOf(*document, needle), TopOf(*document, needle));
        const QPointF due(XOf(*expected, needle), TopOf(*expected, needle));
        QVERIFY2((at - due).manhattanLength() <= 1.0,
                 qPrintable(QStringLiteral("\"%1\" at %2,%3; due at %4,%5")
                                .arg(needle)
                                .arg(at.x())
                                .arg(at.y())
                                .arg(due.x())
                                .arg(due.y())));
    }
}

// Rows: a small file, two places in it (a line's baseline, or a border) and
// how far apart LibreOffice puts them, in pixels (its PDF at 96 dpi), with
// the families the file needs.
void tst_RtfLayout::asLibreOfficeSpacesIt_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<qreal>("distance");
    QTest::addColumn<QStringList>("families");
    const QByteArray nested
        = "\\pard\\intbl\\itap2 a\\nestcell b\\nestcell{\\*\\nesttableprops\\trowd\\trgaph108"
          "\\cellx1400\\cellx2800\\nestrow}";
    QTest::newRow("a row of \\trrh, its cell holding a nested table")
        << "\\trowd\\trgaph108\\trrh2700\\cellx3000\\cellx6000" + nested + nested
            + "{\\nonesttables\\par}\\pard\\intbl\\itap1 \\cell c1\\cell"
              "\\trowd\\trgaph108\\trrh2700\\cellx3000\\cellx6000\\row"
              "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl r2\\cell\\cell\\row\\pard after\\par"
        << "c1"
        << "r2" << qreal(180) << QStringList();
    QTest::newRow("a paragraph in LibreOffice's hairline box")
        << QByteArray("\\pard\\sa283 Before\\par\\pard\\sa283\\box\\brdrhair\\brdrw1\\brsp57 Boxed\\par"
                      "\\pard\\sa283 After\\par")
        << "Before"
        << "After" << qreal(80.13) << QStringList();
    QTest::newRow("a box's bottom line, in a face Qt spaces wider") << QByteArray(
        "{\\fonttbl{\\f1\\fswiss Carlito;}}\\f1\\fs22\\pard\\box\\brdrs\\brdrw10\\brsp40 Boxed\\par"
        "\\pard Next\\par") << "rule below Boxed"
                                                                    << "Next" << qreal(14.1)
                                                                    << QStringList {"Carlito"};
    QTest::newRow("a Chinese line in a font that lacks its characters") << QByteArray(
        "{\\fonttbl{\\f1\\fswiss DejaVu Sans;}}\\pard\\sl276\\slmult1\\sa140 Before\\par"
        "\\pard\\sl276\\slmult1\\sa140 Chinese: {\\f1 \\u20320?\\u22909?\\u19990?\\u30028?}\\par"
        "\\pard\\sl276\\slmult1\\sa140 After\\par") << "Before"
                                                                        << "After" << qreal(61.33)
                                                                        << QStringList {"DejaVu Sans"};
    QTest::newRow("a line of symbols the file's font lacks") << QByteArray(
        "\\pard\\sl276\\slmult1\\sa140 Before\\par"
        "\\pard\\sl276\\slmult1\\sa140 Symbols: \\u8594? \\u8658? \\u9824? \\u9829? \\u9733?\\par"
        "\\pard\\sl276\\slmult1\\sa140 After\\par") << "Before"
                                                             << "After" << qreal(60.93) << QStringList();
    QTest::newRow("Helvetica, drawn from the OpenType copy of its substitute")
        << QByteArray("{\\fonttbl{\\f1\\fswiss Helvetica;}}\\f1 one\\par two\\par") << "one"
        << "two" << qreal(19.2) << QStringList {"Nimbus Sans"};
    QTest::newRow("Courier, drawn from the OpenType copy of its substitute")
        << QByteArray("{\\fonttbl{\\f1\\fmodern Courier;}}\\f1 one\\par two\\par") << "one"
        << "two" << qreal(19.2) << QStringList {"Nimbus Mono PS"};
    QTest::newRow("a cell's first paragraph keeps its space before")
        << QByteArray("\\pard Before\\par\\trowd\\trgaph0\\cellx2880\\cellx5760\\pard\\intbl\\sb240 A\\cell"
                      "\\pard\\intbl B\\cell\\row\\pard After\\par")
        << "Before"
        << "A" << qreal(34.4) << QStringList();
    QTest::newRow("a cell's last paragraph keeps its space after") << QByteArray(
        "\\trowd\\trgaph0\\cellx2880\\pard\\intbl\\sa240 A\\par\\pard\\intbl\\sa240 Z\\cell\\row"
        "\\trowd\\trgaph0\\cellx2880\\pard\\intbl B\\cell\\row\\pard After\\par")
                                                                   << "Z"
                                                                   << "B" << qreal(34.4) << QStringList();
    // LibreOffice's own hairline doubles: as thin as the file says, so
    // that rows and rules keep their height.
    const QByteArray hairlineCell
        = "\\trowd\\trgaph0\\clbrdrt\\brdrdb\\brdrw5\\clbrdrl\\brdrdb\\brdrw5\\clbrdrb\\brdrdb\\brdrw5"
          "\\clbrdrr\\brdrdb\\brdrw5\\clpadfl3\\clpadl28\\clpadft3\\clpadt28\\clpadfb3\\clpadb28"
          "\\clpadfr3\\clpadr28\\cellx3000\\pard\\intbl ";
    QTest::newRow("rows of cells in double hairline borders")
        << hairlineCell + "r1\\cell\\row" + hairlineCell + "r2\\cell\\row\\pard After\\par"
        << "r1"
        << "r2" << qreal(23.07) << QStringList();
    QTest::newRow("a double hairline rule below an empty paragraph")
        << QByteArray("\\pard Before\\par\\pard\\fs12\\sa283\\brdrb\\brdrdb\\brdrw1\\brsp0\\par"
                      "\\pard\\fs24 After\\par")
        << "Before"
        << "After" << qreal(46.93) << QStringList();
}

void tst_RtfLayout::asLibreOfficeSpacesIt()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(qreal, distance);
    QFETCH(QStringList, families);
    for (const QString &family : families) {
        if (!QFontDatabase::hasFamily(family))
            QSKIP("a font the file names is not installed here");
    }
    if (rtf.contains("\\u20320") && QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
        QSKIP("no font here draws Chinese");
    const auto document = Laid(rtf);
    const qreal top = BaselineOrRule(*document, from);
    const qreal bottom = BaselineOrRule(*document, to);
    QVERIFY2(top >= 0 && bottom >= 0, "both places are in the document");
    QVERIFY2(
        qAbs(bottom - top - distance) <= 1.0,
        qPrintable(
            QStringLiteral("%1 px apart; LibreOffice puts them %2 apart").arg(bottom - top).arg(distance)));
}

// Rows: a paragraph, a word in it, and whether the line holding the word
// ends at the box's right edge (else it starts at the left edge).
void tst_RtfLayout::rightToLeftParagraphs_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("right");
    const QByteArray hebrew = "\\u1513?\\u1500?\\u1493?\\u1501? \\u1506?\\u1493?\\u1500?\\u1501? ";
    QTest::newRow("right-to-left, set right") << "\\rtlpar\\qr{\\rtlch " + hebrew + "A}\\par"
                                              << "A" << true;
    QTest::newRow("right-to-left, a wrapped line set right too")
        << "\\rtlpar\\qr{\\rtlch " + hebrew.repeated(24) + "END}\\par"
        << "END" << true;
    QTest::newRow("right-to-left, set left") << "\\rtlpar\\ql{\\rtlch " + hebrew + "A}\\par"
                                             << "A" << false;
    QTest::newRow("left-to-right starting in Hebrew, set right") << "\\ltrpar\\qr " + hebrew + "A\\par"
                                                                 << "A" << true;
    QTest::newRow("left-to-right starting in Hebrew") << hebrew + "A\\par"
                                                      << "A" << false;
}

void tst_RtfLayout::rightToLeftParagraphs()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, needle);
    QFETCH(bool, right);
    const auto document = Laid(rtf);
    const QTextCursor found = document->find(needle);
    QVERIFY(!found.isNull());
    const QTextBlock block = found.block();
    const QTextLine line = block.layout()->lineForTextPosition(found.selectionStart() - block.position());
    const qreal width = document->documentLayout()->blockBoundingRect(block).width();
    QRectF ink;
    for (const QGlyphRun &run : line.glyphRuns())
        ink |= run.boundingRect();
    const qreal start = ink.left();
    const qreal end = ink.right();
    if (right)
        QVERIFY2(qAbs(end - width) <= 1.5,
                 qPrintable(QStringLiteral("ends at %1 of %2").arg(end).arg(width)));
    else
        QVERIFY2(start <= 1.5, qPrintable(QStringLiteral("starts at %1").arg(start)));
}

// Hebrew and Arabic take the sizes and styles word processors give complex
// scripts (\\afs, \\ab, \\ai after \\rtlch); the Latin text beside them keeps its own.
void tst_RtfLayout::complexScriptFormats()
{
    const auto document = Laid("\\rtlpar\\qr{\\rtlch\\afs28\\ab\\ltrch\\fs24 "
                               "\\u1605?\\u1585?\\u1581?\\u1576?\\u1575? D}\\par");
    const QTextCharFormat arabic = FormatAt(*document, QString::fromUtf16(u"\u0645\u0631\u062D"));
    QCOMPARE(arabic.fontPointSize(), 14.0);
    QCOMPARE(arabic.fontWeight(), int(QFont::Bold));
    QCOMPARE(FormatAt(*document, QStringLiteral("D")).fontPointSize(), 12.0);
    QVERIFY(FormatAt(*document, QStringLiteral("D")).fontWeight() != QFont::Bold);
}

// Rows: how a Roman list level sets its labels, and the edge of "ii." that
// stands at the first line's indent (\\li1440\\fi-360: 72 px): its start, or
// its end. The text after the tab starts at the hanging indent either way.
void tst_RtfLayout::justifiedListLabels_data()
{
    QTest::addColumn<QByteArray>("justify");
    QTest::addColumn<bool>("ends");
    QTest::newRow("left") << QByteArray("\\leveljc0") << false;
    QTest::newRow("right") << QByteArray("\\leveljc2") << true;
    QTest::newRow("right, as bidirectional text says it") << QByteArray("\\leveljcn2") << true;
}

void tst_RtfLayout::justifiedListLabels()
{
    QFETCH(QByteArray, justify);
    QFETCH(bool, ends);
    const auto document
        = Laid("{\\*\\listtable{\\list{\\listlevel\\levelnfc2" + justify
               + "{\\leveltext \\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li1440}\\listid1}}"
                 "{\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
                 "\\pard\\ls1\\fi-360\\li1440 Five\\par Six\\par");
    const QString six = QStringLiteral("ii.\tSix");
    const qreal edge = XOf(*document, six, ends ? 3 : 0);
    QVERIFY2(qAbs(edge - 72) <= 1.0, qPrintable(QStringLiteral("label's edge at %1").arg(edge)));
    QVERIFY2(qAbs(XOf(*document, six, 4) - 96) <= 1.0, qPrintable(QString::number(XOf(*document, six, 4))));
}

// Rows: a list item in raised or lowered text; its label "5." is drawn at
// full size on the line, as word processors draw labels.
void tst_RtfLayout::listLabelsAtFullSize_data()
{
    QTest::addColumn<QByteArray>("rtf");
    const QByteArray lists
        = "{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat5{\\leveltext \\'02\\'00.;}"
          "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}"
          "{\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}";
    QTest::newRow("the file's own label, superscript")
        << lists + "\\pard\\ls1\\fi-360\\li720{\\listtext\\super 5.\\tab}\\super raised\\par";
    QTest::newRow("the list's label, before subscript text")
        << lists + "\\pard\\ls1\\fi-360\\li720\\sub lowered\\par";
}

void tst_RtfLayout::listLabelsAtFullSize()
{
    QFETCH(QByteArray, rtf);
    const auto document = Laid(rtf);
    const QTextCharFormat label = FormatAt(*document, QStringLiteral("5."));
    QVERIFY(document->toPlainText().startsWith(QStringLiteral("5.\t")));
    QCOMPARE(label.verticalAlignment(), QTextCharFormat::AlignNormal);
}

// The notes after the body stand below a short rule, as word processors
// draw them: a quarter of the width, between the body's last line and the
// first note, and nowhere else.
void tst_RtfLayout::notesFollowAShortRule()
{
    const auto document
        = Laid("Body text{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} First note.\\par"
               " More of it.}\\par More body.\\par");
    const QTextBlock note = document->find(QStringLiteral("First note.")).block();
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    const std::vector<BorderStroke> strokes
        = ParagraphBorderStrokes(note, layout->blockBoundingRect(note).topLeft());
    QCOMPARE(strokes.size(), size_t(1));
    const QLineF rule = strokes.front().line;
    const QTextBlock body = document->find(QStringLiteral("More body.")).block();
    QVERIFY(rule.dy() == 0 && qAbs(rule.dx() - layout->blockBoundingRect(note).width() / 4) <= 1);
    QVERIFY2(rule.y1() > layout->blockBoundingRect(body).bottom()
                 && rule.y1() < TopOf(*document, "First note."),
             qPrintable(QString::number(rule.y1())));
    QCOMPARE(document->toPlainText(), QStringLiteral("Body text1\nMore body.\n1 First note.\nMore of it."));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != note)
            QVERIFY(ParagraphBorderStrokes(block, layout->blockBoundingRect(block).topLeft()).empty());
    }
}

// The generated main() creates the application object that fonts and text layout need.
QTEST_MAIN(tst_RtfLayout)
#include "tst_rtflayout.moc"
