#include "app/richtextbox.h"
#include "notes/layoutcost.h"
#include "notes/notecost.h"
#include "notes/noteheight.h"
#include "notes/notelayout.h"
#include "tests/watchdog.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>

#include <sys/stat.h>

namespace {

// The progress window of a file being opened, once it shows.
QProgressDialog *ShownProgress()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *progress = qobject_cast<QProgressDialog *>(window); progress && progress->isVisible())
            return progress;
    }
    return nullptr;
}

// Paragraphs enough that reading them takes well over half a second.
QByteArray LongRtf()
{
    return "{\\rtf1 " + QByteArray("\\pard {\\b The party} rests at the inn.\\par\n").repeated(300'000) + "}";
}

} // namespace

class tst_RichTextBox : public QObject
{
    Q_OBJECT

private slots:
    void textKeepsWhatTheUserSees_data();
    void textKeepsWhatTheUserSees();
    void tableRowIsOneLineOfTabbedCells();
    void mergedCellsKeepRowsOnTheirLines();
    void pictureLeavesNoCharacter();
    void tabLeadersAreDrawn_data();
    void tabLeadersAreDrawn();
    void rightStopsPastTheBoxStopAtItsEdge();
    void tabBarsAreDrawn();
    void doubleUnderlinesAreDrawnTwice();
    void paragraphBordersAreDrawnInTheBox();
    void notesRuleIsDrawnInTheBox();
    void shadowIsDrawnUnderTheText();
    void turnedCellsAreDrawnTurned_data();
    void turnedCellsAreDrawnTurned();
    void copiedTurnedTextShowsAcross();
    void picturesShownSmallKeepTheirThinLines();
    void loadsText_data();
    void loadsText();
    void manyLineBreaksSplitIntoParagraphs();
    void wrapsAnywhereOnlyForUnbreakableRuns_data();
    void wrapsAnywhereOnlyForUnbreakableRuns();
    void pastingOrTypingALongRunWrapsAnywhere();
    void pastedLineBreaksBecomeParagraphs();
    void oversizedNoteIsRefused_data();
    void oversizedNoteIsRefused();
    void piecesTooSlowToLayOutAreRefused_data();
    void piecesTooSlowToLayOutAreRefused();
    void tallNotesAreLaidOutToTheirEnd();
    void tallPlainNotesNeedNoPage();
    void selectionShowsInPlainNotes();
    void tallParagraphSurvivesANewWidth();
    void typedNotesGrowPastQtsOwnPage();
    void tallRowsGetThePageOrAreRefused_data();
    void tallRowsGetThePageOrAreRefused();
    void eachParagraphIsMeasuredOnce_data();
    void eachParagraphIsMeasuredOnce();
    void loadReplacesFormattingAndUndo();
    void everyScriptShows_data();
    void everyScriptShows();
    void openedNotesShowTheirBeginning_data();
    void openedNotesShowTheirBeginning();
    void ctrlEndRightAfterOpeningShowsTheEnd();
    void longOpenCanBeCancelled_data();
    void longOpenCanBeCancelled();
    void keysTypedWhileOpeningAreKept_data();
    void keysTypedWhileOpeningAreKept();
    void unreadableFileKeepsTheNotes_data();
    void unreadableFileKeepsTheNotes();
    void textTypedAfterALoneLetterIsShaped();

private:
    QString writeFile(const QByteArray &bytes);
    QTemporaryDir dir;
};

QString tst_RichTextBox::writeFile(const QByteArray &bytes)
{
    QString name = dir.filePath(QStringLiteral("note.kst"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
    return name;
}

// Text typed or pasted into the box, inserted as a user's edit would be.
void tst_RichTextBox::textKeepsWhatTheUserSees_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty box gives empty text") << QString() << QString();
    QTest::newRow("paragraphs are separated by CR LF, none after the last")
        << QStringLiteral("one\ntwo\nthree") << QStringLiteral("one\r\ntwo\r\nthree");
    QTest::newRow("an empty last paragraph is an empty last line")
        << QStringLiteral("one\n") << QStringLiteral("one\r\n");
    QTest::newRow("no-break space stays U+00A0")
        << QStringLiteral("5\u00A0ft") << QStringLiteral("5\u00A0ft");
    QTest::newRow("line break inside a paragraph becomes CR LF")
        << QStringLiteral("a\u2028b\nc") << QStringLiteral("a\r\nb\r\nc");
    QTest::newRow("tabs and characters beyond the BMP are kept")
        << QStringLiteral("\tOrc \U0001F409 \u03B1") << QStringLiteral("\tOrc \U0001F409 \u03B1");
}

void tst_RichTextBox::textKeepsWhatTheUserSees()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    RichTextBox box;
    QTextCursor(box.document()).insertText(typed);
    QCOMPARE(box.Text(), text);
}

void tst_RichTextBox::tableRowIsOneLineOfTabbedCells()
{
    RichTextBox box;
    QTextCursor cursor(box.document());
    cursor.insertText(QStringLiteral("Party"));
    QTextTable *table = cursor.insertTable(2, 3);
    const QStringList cells = {QStringLiteral("Name"), QStringLiteral("HP"), QString(),
                               QStringLiteral("Brin"), QStringLiteral("12"), QStringLiteral("elf")};
    for (int k = 0; k < cells.size(); ++k)
        table->cellAt(k / 3, k % 3).firstCursorPosition().insertText(cells[k]);
    // A cell of two paragraphs keeps its break.
    table->cellAt(1, 2).lastCursorPosition().insertText(QStringLiteral("\nranger"));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("Gold"));

    QCOMPARE(box.Text(), QStringLiteral("Party\r\nName\tHP\t\r\nBrin\t12\telf\r\nranger\r\nGold"));
}

// A cell reaching down from the row above is not a cell of the rows below:
// they start their lines with their own first cell.
void tst_RichTextBox::mergedCellsKeepRowsOnTheirLines()
{
    RichTextBox box;
    QTextCursor cursor(box.document());
    QTextTable *table = cursor.insertTable(3, 3);
    table->mergeCells(0, 0, 2, 1);
    table->mergeCells(2, 0, 1, 2);
    const QList<std::pair<int, int>> places = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 0}, {2, 2}};
    const QStringList texts = {"tall", "a", "b", "c", "d", "wide", "e"};
    for (qsizetype k = places.size() - 1; k >= 0; --k)
        table->cellAt(places[k].first, places[k].second).firstCursorPosition().insertText(texts[k]);

    QCOMPARE(box.Text(), QStringLiteral("\r\ntall\ta\tb\r\nc\td\r\nwide\te\r\n"));
}

void tst_RichTextBox::pictureLeavesNoCharacter()
{
    RichTextBox box;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    box.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("map")), picture);
    QTextCursor cursor(box.document());
    cursor.insertText(QStringLiteral("Map:"));
    QTextImageFormat image;
    image.setName(QStringLiteral("map"));
    cursor.insertImage(image);
    cursor.insertText(QStringLiteral("end"));
    QCOMPARE(box.document()->characterCount(), 9); // the picture is in the document
    QCOMPARE(box.Text(), QStringLiteral("Map:end"));
}

void tst_RichTextBox::tabLeadersAreDrawn_data()
{
    QTest::addColumn<QByteArray>("leader");
    QTest::addColumn<bool>("inked");
    QTest::newRow("dots") << QByteArray("\\tldot") << true;
    QTest::newRow("no leader") << QByteArray() << false;
}

// Qt draws nothing where a tab goes; the box draws the stop's leader there.
void tst_RichTextBox::tabLeadersAreDrawn()
{
    QFETCH(QByteArray, leader);
    QFETCH(bool, inked);
    RichTextBox box;
    box.resize(400, 120);
    QVERIFY(box.LoadFile(writeFile("{\\rtf1 \\tqr" + leader + "\\tx3000 Title\\tab 9\\par}")).ok);
    const QImage shot = box.viewport()->grab().toImage();
    const QTextBlock block = box.document()->firstBlock();
    const QTextLine line = block.layout()->lineAt(0);
    const QRectF rect = box.document()->documentLayout()->blockBoundingRect(block);
    const int left = int(rect.left() + line.cursorToX(5)) + 2;
    const int right = int(rect.left() + line.cursorToX(6)) - 2;
    QVERIFY2(right - left > 100, "the tab reaches the stop");
    int ink = 0;
    for (int y = int(rect.top() + line.y()); y < int(rect.top() + line.y() + line.height()); ++y) {
        for (int x = left; x < right; ++x)
            ink += qGray(shot.pixel(x, y)) < 160;
    }
    QCOMPARE(ink > 10, inked);
}

// A bar tab is a line down its paragraph, where nothing else is drawn.
void tst_RichTextBox::tabBarsAreDrawn()
{
    RichTextBox box;
    box.resize(400, 120);
    QVERIFY(box.LoadFile(writeFile("{\\rtf1 \\tb2250 a\\par}")).ok);
    const QImage shot = box.viewport()->grab().toImage();
    const QTextBlock block = box.document()->firstBlock();
    const QRectF rect = box.document()->documentLayout()->blockBoundingRect(block);
    const int x = qRound(rect.left() + 150);
    int inked = 0;
    for (int y = int(rect.top()) + 1; y < int(rect.bottom()) - 1; ++y)
        inked += qGray(shot.pixel(x, y)) < 160 || qGray(shot.pixel(x - 1, y)) < 160;
    QVERIFY2(inked >= int(rect.height()) - 4,
             qPrintable(QStringLiteral("%1 of %2 rows").arg(inked).arg(rect.height())));
}

// A table of contents made for a page: its page numbers' right stop lies
// past the box's edge, and the numbers line up at the edge instead of
// wrapping onto lines of their own. A left stop past the edge still wraps.
// Qt underlines once: the box draws the second line of \\uldb below it.
void tst_RichTextBox::doubleUnderlinesAreDrawnTwice()
{
    RichTextBox box;
    box.resize(400, 120);
    QVERIFY(box.LoadFile(writeFile("{\\rtf1\\fs40 {\\uldb oooo} {\\ul oooo}\\par}")).ok);
    const QImage shot = box.viewport()->grab().toImage();
    const QTextBlock block = box.document()->firstBlock();
    const QRectF rect = box.document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineAt(0);
    const int baseline = qRound(rect.top() + line.y() + line.ascent());
    // Lines crossed below the baseline, in the middle of each word.
    const auto linesBelow = [&](int offset) {
        const int x = qRound(rect.left() + (line.cursorToX(offset) + line.cursorToX(offset + 4)) / 2);
        int lines = 0;
        bool inked = false;
        for (int y = baseline + 1; y < qRound(rect.top() + line.y() + line.height()) + 4; ++y) {
            const bool dark = qGray(shot.pixel(x, y)) < 160;
            lines += dark && !inked;
            inked = dark;
        }
        return lines;
    };
    QCOMPARE(linesBelow(0), 2);
    QCOMPARE(linesBelow(5), 1);
}

// A boxed paragraph at the box's edge: its frame shows whole, round its
// text, inside the box, in the border's colour.
void tst_RichTextBox::paragraphBordersAreDrawnInTheBox()
{
    RichTextBox box;
    box.resize(400, 160);
    QVERIFY(box.LoadFile(writeFile("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}"
                                   "\\box\\brdrs\\brdrw30\\brdrcf1\\brsp80 framed\\par\\pard after\\par}"))
                .ok);
    const QImage shot = box.viewport()->grab().toImage();
    const auto red = [&](int x, int y) {
        const QColor colour = shot.pixelColor(x, y);
        return colour.red() > 200 && colour.green() < 80 && colour.blue() < 80;
    };
    const QRect frame = [&] {
        QRect found;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (red(x, y))
                    found |= QRect(x, y, 1, 1);
            }
        }
        return found;
    }();
    QVERIFY2(frame.left() >= 0 && frame.top() >= 0 && frame.width() > 300,
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(frame.left())
                            .arg(frame.top())
                            .arg(frame.width())
                            .arg(frame.height())));
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        QVERIFY2(red(frame.left(), y) && red(frame.right(), y), "a side with a gap");
    for (int x = frame.left(); x <= frame.right(); ++x)
        QVERIFY2(red(x, frame.top()) && red(x, frame.bottom()), "a top or bottom with a gap");
    const QTextDocument *notes = box.document();
    const QRectF text = notes->documentLayout()->blockBoundingRect(notes->firstBlock());
    QVERIFY(frame.left() < text.left() && frame.top() < text.top());
    QVERIFY(frame.bottom() > text.bottom()
            && frame.bottom() < notes->documentLayout()->blockBoundingRect(notes->lastBlock()).top());
}

// Notes with no mark but the short rule above their notes: the rule shows,
// a quarter of the note's width, between the body and the first note.
void tst_RichTextBox::notesRuleIsDrawnInTheBox()
{
    RichTextBox box;
    box.resize(400, 160);
    QVERIFY(
        box.LoadFile(writeFile("{\\rtf1 Body{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Note.}"
                               "\\par}"))
            .ok);
    const QImage shot = box.viewport()->grab().toImage();
    const QTextDocument *notes = box.document();
    const QTextBlock noteBlock = notes->find(QStringLiteral("Note.")).block();
    const QRectF note = notes->documentLayout()->blockBoundingRect(noteBlock);
    const QRectF body = notes->documentLayout()->blockBoundingRect(notes->firstBlock());
    const int noteText = int(note.top() + noteBlock.layout()->lineAt(0).y());
    // The most inked row between the body's text and the note's.
    int inked = 0;
    for (int y = int(body.bottom()) + 1; y < noteText; ++y) {
        int dark = 0;
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 160;
        inked = qMax(inked, dark);
    }
    QVERIFY2(qAbs(inked - note.width() / 4) <= 2,
             qPrintable(QStringLiteral("%1 pixels inked, of %2").arg(inked).arg(note.width())));
}

// Shadowed text gets a grey copy of its glyphs a little below and to the
// right, drawn before the text: the text's own black stays whole over it.
void tst_RichTextBox::shadowIsDrawnUnderTheText()
{
    const auto inkOf = [this](const QByteArray &rtf) {
        RichTextBox box;
        box.resize(400, 160);
        if (!box.LoadFile(writeFile(rtf)).ok)
            return QPair<int, int>(-1, -1);
        const QImage shot = box.viewport()->grab().toImage();
        int black = 0;
        int grey = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const int gray = qGray(shot.pixel(x, y));
                black += gray < 40;
                grey += gray > 120 && gray < 200;
            }
        }
        return QPair<int, int>(black, grey);
    };
    const QPair<int, int> plain = inkOf("{\\rtf1\\fs36 HHHH\\par}");
    const QPair<int, int> shadowed = inkOf("{\\rtf1\\fs36{\\shad HHHH}\\par}");
    QVERIFY2(plain.first > 0, "the plain text was drawn");
    QVERIFY2(
        shadowed.second > plain.second + plain.first / 4,
        qPrintable(
            QStringLiteral("grey pixels: %1 shadowed, %2 plain").arg(shadowed.second).arg(plain.second)));
    QVERIFY2(shadowed.first >= plain.first * 95 / 100,
             qPrintable(
                 QStringLiteral("black pixels: %1 shadowed, %2 plain").arg(shadowed.first).arg(plain.first)));
}

// A scan 400 pixels square with a line one pixel thick, shown 50 pixels
// square: Qt samples every eighth row of it, and the line vanished.
// Header cells word processors turn: \cltxbtlr reads upward from the cell's
// bottom, \cltxtbrl downward from its top. Each is drawn turned at the size
// the file gives, and its row is as tall as its longest name.
void tst_RichTextBox::turnedCellsAreDrawnTurned_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("longest");
    QTest::addColumn<bool>("upward");
    QTest::addColumn<QString>("text");

    const QByteArray numbers = "\\trowd\\trgaph60\\cellx800\\cellx1600\\cellx2400\\cellx4000"
                               "\\pard\\intbl 1\\cell 2\\cell 3\\cell 4\\cell\\row";
    QTest::newRow("turned left") << "\\trowd\\trgaph60\\cltxbtlr\\cellx800\\cellx1600\\cellx2400\\cellx4000"
                                    "\\pard\\intbl Constitution\\cell b\\cell c\\cell d\\cell\\row"
            + numbers << "Constitution"
                                 << true << "\r\nConstitution\tb\tc\td\r\n1\t2\t3\t4\r\nafter";
    QTest::newRow("turned right") << "\\trowd\\trgaph60\\cltxtbrl\\cellx800\\cellx1600\\cellx2400\\cellx4000"
                                     "\\pard\\intbl Constitution\\cell b\\cell c\\cell d\\cell\\row"
            + numbers << "Constitution"
                                  << false << "\r\nConstitution\tb\tc\td\r\n1\t2\t3\t4\r\nafter";
    QTest::newRow("names of different lengths")
        << "\\trowd\\trgaph60\\cltxbtlr\\cellx800\\cltxbtlr\\cellx1600\\cltxbtlr\\cellx2400\\cellx4000"
           "\\pard\\intbl Ann Ash\\cell Johnatan Fredericson\\cell Bo Li\\cell Player\\cell\\row"
            + numbers
        << "Johnatan Fredericson" << true
        << "\r\nAnn Ash\tJohnatan Fredericson\tBo Li\tPlayer\r\n1\t2\t3\t4\r\nafter";
}

void tst_RichTextBox::turnedCellsAreDrawnTurned()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, longest);
    QFETCH(bool, upward);
    QFETCH(QString, text);
    RichTextBox box;
    box.resize(400, 300);
    QVERIFY(box.LoadFile(writeFile("{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24 " + row
                                   + "\\pard after\\par}"))
                .ok);
    QVERIFY(WaitUntilLaidOut(box, 10'000));
    QCOMPARE(box.Text(), text);
    QTextDocument &notes = *box.document();
    const QAbstractTextDocumentLayout &layout = *notes.documentLayout();
    const QTextCursor found = notes.find(longest);
    QVERIFY(!found.isNull());
    QTextCursor inName(&notes);
    inName.setPosition(found.selectionStart() + 1);
    const QTextCharFormat format = inName.charFormat();
    QCOMPARE(format.fontPointSize(), 12.0);
    const qreal width = QFontMetricsF(format.font()).horizontalAdvance(longest);
    // The row, from its cells' tops to the next row's.
    const QRectF cell = layout.blockBoundingRect(found.block());
    const qreal bottom = layout.blockBoundingRect(notes.find(QStringLiteral("1")).block()).top();
    QVERIFY2(std::abs(bottom - cell.top() - width) <= 4,
             qPrintable(QStringLiteral("row %1 px, name %2 px").arg(bottom - cell.top()).arg(width)));
    // What is drawn in the cell: the name's ink, turned, from where it starts.
    const auto drawn = [&](const auto &inked) {
        const QImage shot = box.viewport()->grab().toImage();
        QRect found;
        for (int y = int(cell.top()); y < int(bottom); ++y) {
            for (int x = int(cell.left()); x < int(cell.right()); ++x) {
                if (inked(shot.pixelColor(x, y)))
                    found |= QRect(x, y, 1, 1);
            }
        }
        return found;
    };
    const QRect ink = drawn([](const QColor &colour) { return qGray(colour.rgb()) < 128; });
    QVERIFY2(ink.height() > 3 * ink.width() && ink.height() >= width - 4,
             qPrintable(QStringLiteral("ink %1x%2").arg(ink.width()).arg(ink.height())));
    if (upward)
        QVERIFY2(bottom - ink.bottom() < 4, "text turned left starts at the cell's bottom");
    else
        QVERIFY2(ink.top() - cell.top() < 4, "text turned right starts at the cell's top");
    // Selected, it is highlighted where it is drawn, and only there.
    box.selectAll();
    const QColor highlight = box.palette().color(QPalette::Highlight);
    const QRect selected = drawn([&](const QColor &colour) { return colour == highlight; });
    QVERIFY2(selected.height() > 3 * selected.width() && selected.intersects(ink),
             qPrintable(QStringLiteral("highlight %1x%2").arg(selected.width()).arg(selected.height())));
}

// A copy of a turned cell is text as any other: pasted, it shows.
void tst_RichTextBox::copiedTurnedTextShowsAcross()
{
    RichTextBox box;
    box.resize(400, 300);
    QVERIFY(
        box.LoadFile(writeFile("{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}\\trowd\\cltxbtlr\\cellx800"
                               "\\cltxtbrl\\cellx1600\\pard\\intbl Ann\\cell\\sa200{\\cf1 Bo}\\cell\\row}"))
            .ok);
    box.selectAll();
    box.copy();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied && copied->hasHtml());
    QTextDocument pasted;
    QTextCursor(&pasted).insertHtml(copied->html());
    QCOMPARE(pasted.toPlainText().simplified(), QStringLiteral("Ann Bo"));
    for (QTextBlock block = pasted.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat paragraph = block.blockFormat();
        QVERIFY(paragraph.lineHeightType() != QTextBlockFormat::ProportionalHeight
                || paragraph.lineHeight() > 0);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QVERIFY2(!format.hasProperty(QTextFormat::ForegroundBrush)
                         || format.foreground().color().alpha() == 255,
                     qPrintable(it.fragment().text()));
        }
    }
    QCOMPARE(pasted.find(QStringLiteral("Bo")).charFormat().foreground().color(), QColor(200, 0, 0));
    QVERIFY(pasted.find(QStringLiteral("Bo")).block().blockFormat().bottomMargin() > 5); // \\sa200
}

void tst_RichTextBox::picturesShownSmallKeepTheirThinLines()
{
    QImage scan(400, 400, QImage::Format_RGB32);
    scan.fill(Qt::white);
    for (int x = 0; x < 400; ++x)
        scan.setPixel(x, 201, qRgb(0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(scan.save(&buffer, "PNG"));
    RichTextBox box;
    box.resize(400, 200);
    QVERIFY(box.LoadFile(
                   writeFile("{\\rtf1 {\\pict\\pngblip\\picwgoal750\\pichgoal750 " + png.toHex() + "}\\par}"))
                .ok);
    const QImage shot = box.viewport()->grab().toImage();
    const QRectF rect = box.document()->documentLayout()->blockBoundingRect(box.document()->firstBlock());
    int darkest = 255;
    for (int y = int(rect.top()); y < int(rect.top()) + 50; ++y) {
        for (int x = int(rect.left()) + 10; x < int(rect.left()) + 40; ++x)
            darkest = std::min(darkest, qGray(shot.pixel(x, y)));
    }
    QVERIFY2(darkest < 230, qPrintable(QStringLiteral("darkest grey %1").arg(darkest)));
}

void tst_RichTextBox::rightStopsPastTheBoxStopAtItsEdge()
{
    RichTextBox box;
    box.resize(281, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LoadFile(writeFile("{\\rtf1 \\tqr\\tldot\\tx9000 Monsters\\tab 12\\par"
                                   "\\pard\\tx9000 Left\\tab stop\\par}"))
                .ok);
    QTextDocument *notes = box.document();
    notes->documentLayout()->documentSize();
    const QTextBlock toc = notes->firstBlock();
    QCOMPARE(toc.layout()->lineCount(), 1);
    const qreal edge = box.viewport()->width() - 2 * notes->documentMargin();
    QVERIFY2(qAbs(toc.layout()->lineAt(0).cursorToX(toc.length() - 1) - edge) <= 1.0,
             "the number ends at the edge");
    QCOMPARE(toc.next().layout()->lineCount(), 2);
    QVERIFY(!notes->isUndoAvailable());
}

void tst_RichTextBox::loadsText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("a note file this program saved")
        << QByteArray("Orcs\r\nGold 12\r\n") << QStringLiteral("Orcs\r\nGold 12");
    QTest::newRow("an empty file gives empty notes") << QByteArray() << QString();
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xCE\xB1 \xE9\xBE\x8D \xF0\x9F\x90\x89")
                           << QStringLiteral("caf\u00E9 \u03B1 \u9F8D \U0001F409");
    QTest::newRow("UTF-8 byte order mark is skipped")
        << QByteArray("\xEF\xBB\xBFno mark") << QStringLiteral("no mark");
    QTest::newRow("not UTF-8 reads as Windows-1252")
        << QByteArray("caf\xE9 \x80 \x93quoted\x94 \x81")
        << QStringLiteral("caf\u00E9 \u20AC \u201Cquoted\u201D \u0081");
    QTest::newRow("UTF-8 cut off at the end reads as Windows-1252")
        << QByteArray("ok\xC3") << QStringLiteral("ok\u00C3");
    QTest::newRow("LF, lone CR and CR LF all break lines")
        << QByteArray("a\nb\rc\r\nd") << QStringLiteral("a\r\nb\r\nc\r\nd");
    QTest::newRow("blank lines are kept, one final break is not a line")
        << QByteArray("a\r\n\r\n\r\n") << QStringLiteral("a\r\n\r\n");
    QTest::newRow("UTF-16 little-endian after its byte order mark")
        << QByteArray("\xFF\xFEO\0r\0c\0\r\0\n\0\xE9\0", 14) << QStringLiteral("Orc\r\n\u00E9");
    QTest::newRow("UTF-16 big-endian after its byte order mark")
        << QByteArray("\xFE\xFF\0O\0r\0c\xD8\x3D\xDC\x09", 12) << QStringLiteral("Orc\U0001F409");
    QTest::newRow("UTF-16 cut off or with a lone surrogate gives U+FFFD")
        << QByteArray::fromHex("fffe 6100 00d8 6200 63") << QStringLiteral("a\uFFFDb\uFFFD");
    QTest::newRow("U+2028 breaks a line as a note saves it") << QByteArray("a\xE2\x80\xA8"
                                                                           "b")
                                                             << QStringLiteral("a\r\nb");
    QTest::newRow("text that starts like RTF only later is plain")
        << QByteArray(" {\\rtf1 x}") << QStringLiteral(" {\\rtf1 x}");
    // RTF whose text a careless writer broke.
    QTest::newRow("\\u0 and \\u-65536 give U+FFFD, not NUL")
        << QByteArray("{\\rtf1 a\\u0?b\\u-65536?c}") << QStringLiteral("a\uFFFDb\uFFFDc");
    QTest::newRow("a lone surrogate gives U+FFFD, a pair is kept")
        << QByteArray("{\\rtf1 a\\u-10000?b\\u-10179?\\u-9207?}") << QStringLiteral("a\uFFFDb\U0001F409");
    QTest::newRow("a Shift-JIS lead byte cut off by a paragraph")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 a\\'82\\par \\'82\\'a0}")
        << QStringLiteral("a\uFFFD\r\n\u3042");
    QTest::newRow("a GBK lead byte cut off at the end of the file")
        << QByteArray("{\\rtf1\\ansi\\ansicpg936 a\\'b0}") << QStringLiteral("a\uFFFD");
}

void tst_RichTextBox::loadsText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    RichTextBox box;
    box.setPlainText(QStringLiteral("old notes"));
    const FileResult loaded = box.LoadFile(writeFile(bytes), NoteFileType::RichText);
    QVERIFY2(loaded.ok, qPrintable(loaded.reason));
    QCOMPARE(box.Text(), text);
}

void tst_RichTextBox::manyLineBreaksSplitIntoParagraphs()
{
    // Qt stops responding on a paragraph of a great many lines: they are
    // spread over paragraphs, with the same text.
    const int breaks = 2500;
    QByteArray rtf = "{\\rtf1 x";
    for (int k = 0; k < breaks; ++k)
        rtf += "\\line ";
    rtf += "y}";
    RichTextBox box;
    QVERIFY(box.LoadFile(writeFile(rtf)).ok);
    QString expected = QStringLiteral("x");
    for (int k = 0; k < breaks; ++k)
        expected += QStringLiteral("\r\n");
    QCOMPARE(box.Text(), expected + u'y');
    QCOMPARE(box.document()->blockCount(), 3);
}

void tst_RichTextBox::wrapsAnywhereOnlyForUnbreakableRuns_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("anywhere");
    QTest::newRow("words") << QByteArray(20000, 'w').replace("wwwww", "word ") << false;
    QTest::newRow("a run of 4096 characters still wraps at words") << QByteArray(4096, 'x') << false;
    QTest::newRow("one longer run in plain text") << "a few words\n" + QByteArray(5000, 'x') << true;
    QTest::newRow("one longer run of escapes in RTF")
        << "{\\rtf1 " + QByteArray("\\'e9").repeated(5000) + "}" << true;
    QTest::newRow("no-break spaces do not break a run") << QByteArray("x\xC2\xA0").repeated(2100) << true;
}

void tst_RichTextBox::wrapsAnywhereOnlyForUnbreakableRuns()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, anywhere);
    RichTextBox box;
    box.setWordWrapMode(QTextOption::WrapAnywhere);
    QVERIFY(box.LoadFile(writeFile(bytes)).ok);
    QCOMPARE(box.wordWrapMode(),
             anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    QCOMPARE(box.document()->defaultTextOption().wrapMode(), box.wordWrapMode());
}

void tst_RichTextBox::pastingOrTypingALongRunWrapsAnywhere()
{
    RichTextBox box;
    QVERIFY(box.LoadFile(writeFile("notes ")).ok);
    box.moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QString(3000, u'x'));
    box.paste();
    QCOMPARE(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Pasted next to the run, the joined run is too long.
    box.paste();
    QCOMPARE(box.wordWrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(box.Text(), QStringLiteral("notes ") + QString(6000, u'x'));

    // Typing one more character onto a run at the limit.
    QVERIFY(box.LoadFile(writeFile(QByteArray(4096, 'x'))).ok);
    QCOMPARE(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, QStringLiteral("x"));
    QCOMPARE(box.wordWrapMode(), QTextOption::WrapAnywhere);
}

void tst_RichTextBox::pastedLineBreaksBecomeParagraphs()
{
    RichTextBox box;
    QGuiApplication::clipboard()->setText(u'a' + QString(2500, QChar::LineSeparator) + u'b');
    box.paste();
    QString expected = QStringLiteral("a");
    for (int k = 0; k < 2500; ++k)
        expected += QStringLiteral("\r\n");
    QCOMPARE(box.Text(), expected + u'b');
    QCOMPARE(box.document()->blockCount(), 2501);
}

void tst_RichTextBox::oversizedNoteIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("more paragraphs than the box takes") << QByteArray(kMostParagraphs, '\n');
    QTest::newRow("RTF of more paragraphs than the box takes")
        << "{\\rtf1 " + QByteArray("\\par ").repeated(kMostParagraphs) + "}";
    QTest::newRow("more table cells than the box lays out quickly") << "{\\rtf1 "
            + QByteArray("\\trowd\\cellx1000\\intbl a\\cell\\row ").repeated(kMostTableCells + 1) + "}";
    QTest::newRow("cells of tables nested four deep, each laid out eight times over")
        << "{\\rtf1\\trowd\\cellx1000\\pard\\intbl " + QByteArray("\\itap4 x\\nestcell ").repeated(3200)
            + "{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}\\cell\\row}";
    QTest::newRow("a paragraph too tall to show, in a huge font")
        << "{\\rtf1\\fs3276 " + QByteArray(3000, 'x') + "}";
    QTest::newRow("notes taller than the box can scroll, in a huge font")
        << "{\\rtf1\\fs3000 " + QByteArray("x\\par ").repeated(15000) + "}";
    QTest::newRow("a paragraph longer than the box takes")
        << QByteArray("words ").repeated(kLongestParagraph / 6 + 1);
}

void tst_RichTextBox::oversizedNoteIsRefused()
{
    QFETCH(QByteArray, bytes);
    RichTextBox box;
    box.setHtml(QStringLiteral("<i>my</i> notes"));
    const QString html = box.toHtml();
    const FileResult loaded = box.LoadFile(writeFile(bytes));
    QVERIFY(!loaded.ok);
    // The message names the file's size.
    QVERIFY2(loaded.reason.contains(QRegularExpression(QStringLiteral("holds [0-9.,]+ [KM]B"))),
             qPrintable(loaded.reason));
    QCOMPARE(box.toHtml(), html);
}

// Qt lays out a paragraph, or a table with all it holds, in one go, the
// window frozen meanwhile and again at every key typed in it: one that
// would take seconds is refused before the box is given it, however small
// its file; the same content spread over several such pieces opens.
void tst_RichTextBox::piecesTooSlowToLayOutAreRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("opens");
    const qint64 over = kMostPieceCost + kMostPieceCost / 20;
    // Two tables of `rows` rows of two cells, each cell of `words` words.
    const auto wordyTables = [](int tables, int rows, int words) {
        const QByteArray cell = QByteArray("word ").repeated(words) + "\\cell ";
        const QByteArray row = "\\trowd\\cellx3000\\cellx6000\\pard\\intbl " + cell + cell + "\\row\n";
        return (row.repeated(rows) + "\\pard between\\par\n").repeated(tables);
    };
    const int words = int(over / kCellCost / 5);
    QTest::newRow("a table whose cells hold much text") << wordyTables(1, 50, words) << false;
    QTest::newRow("the same text in two tables") << wordyTables(2, 25, words) << true;
    const auto cells = [](const QByteArray &border, qint64 count) {
        const QByteArray cell = "\\clbrdrt" + border + "\\clbrdrb" + border + "\\cellx";
        QByteArray row = "\\trowd";
        for (int c = 1; c <= 5; ++c)
            row += cell + QByteArray::number(c * 1000);
        row += "\\pard\\intbl " + QByteArray("a\\cell ").repeated(5) + "\\row\n";
        return row.repeated(count / 5);
    };
    QTest::newRow("a table of bordered cells") << cells("\\brdrs", over / kCellCost / 2) << false;
    QTest::newRow("the same cells without borders") << cells("\\brdrnone", over / kCellCost / 2) << true;
    const qint64 runs = over / (kRunCost + 1);
    QTest::newRow("a paragraph whose every letter changes its formatting") << "\\pard "
            + QByteArray("\\b a\\b0 b").repeated(runs / 2) + "\\par\n" << false;
    QTest::newRow("the same letters in a hundred paragraphs")
        << ("\\pard " + QByteArray("\\b a\\b0 b").repeated(runs / 200) + "\\par\n").repeated(100) << true;
}

void tst_RichTextBox::piecesTooSlowToLayOutAreRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, opens);
    RichTextBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setHtml(QStringLiteral("<i>my</i> notes"));
    const QString html = box.toHtml();
    const Watchdog watchdog("opening a costly note", std::chrono::seconds(120));
    const FileResult loaded = box.LoadFile(writeFile("{\\rtf1\\ansi " + body + "}"));
    QVERIFY2(loaded.ok == opens, qPrintable(loaded.reason));
    if (opens) {
        QVERIFY2(WaitUntilLaidOut(box, 100000), "the notes laid out to their end");
        return;
    }
    QVERIFY2(loaded.reason.contains(QLatin1String("too slow")), qPrintable(loaded.reason));
    QVERIFY2(loaded.reason.contains(QRegularExpression(QStringLiteral("holds [0-9.,]+ [KM]B"))),
             qPrintable(loaded.reason));
    QCOMPARE(box.toHtml(), html);
}

// Qt 6.4 lays a document out in pages of 2^23 pixels unless told its page
// height, and loops for ever at the first line past the first: notes that
// tall (here in a huge font, ten million pixels) must lay out to their end
// and scroll there.
void tst_RichTextBox::tallNotesAreLaidOutToTheirEnd()
{
    RichTextBox box;
    box.resize(281, 273);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LoadFile(writeFile("{\\rtf1\\fs3000 " + QByteArray("x\\par ").repeated(5000) + "end}")).ok);
    const qreal height = box.document()->documentLayout()->documentSize().height();
    QVERIFY2(height > 8.4e6, qPrintable(QStringLiteral("%1 pixels").arg(height)));
    box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum());
    QCOMPARE(box.cursorForPosition(QPoint(10, box.viewport()->height() / 2)).block().text(),
             QStringLiteral("end"));
}

// Plain notes are laid out block by block, never in Qt's pages: taller than
// 2^23 pixels (here lines of a huge font), they lay out to their end and
// scroll there without a page.
void tst_RichTextBox::tallPlainNotesNeedNoPage()
{
    RichTextBox box;
    box.resize(281, 273);
    QFont huge = box.font();
    huge.setPointSize(150);
    box.setFont(huge);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LoadFile(writeFile(QByteArray("x\n").repeated(40000) + "end")).ok);
    {
        const Watchdog watchdog("laying out plain notes past 2^23 pixels", std::chrono::seconds(120));
        QVERIFY2(WaitUntilLaidOut(box, 120000), "the notes laid out to their end within two minutes");
    }
    QCOMPARE(box.document()->pageSize().height(), qreal(-1));
    const qreal height = box.document()->documentLayout()->documentSize().height();
    QVERIFY2(height > 8.4e6, qPrintable(QStringLiteral("%1 pixels").arg(height)));
    box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum());
    QCOMPARE(box.cursorForPosition(QPoint(10, box.viewport()->height() / 2)).block().text(),
             QStringLiteral("end"));
}

// Plain notes draw the selection as Qt's layout does: behind the selected
// characters, in the palette's highlight.
void tst_RichTextBox::selectionShowsInPlainNotes()
{
    RichTextBox box;
    box.resize(281, 273);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LoadFile(writeFile("Brin rolls 17\r\nOrc 9\r\n")).ok);
    QCOMPARE(box.document()->documentLayout()->metaObject()->className(), "PlainNotesLayout");
    QTextCursor selection(box.document());
    selection.setPosition(5);
    selection.setPosition(10, QTextCursor::KeepAnchor); // "rolls"
    box.setTextCursor(selection);
    const QImage shown = box.viewport()->grab().toImage();
    // Just inside each character's top left corner, where most letters
    // leave the background (an l does not).
    const auto highlighted = [&](int from, int to) {
        QTextCursor at(box.document());
        int found = 0;
        for (int position = from; position < to; ++position) {
            at.setPosition(position);
            const QRect rect = box.cursorRect(at);
            const QColor pixel = shown.pixelColor(rect.x() + 2, rect.top() + 1);
            found += pixel == box.palette().color(QPalette::Active, QPalette::Highlight)
                || pixel == box.palette().color(QPalette::Inactive, QPalette::Highlight);
        }
        return found;
    };
    QVERIFY(highlighted(5, 10) >= 3);
    QCOMPARE(highlighted(0, 4), 0);
}

// Notes without a page of their own are laid out in Qt's pages of 2^23
// pixels, and Qt loops for ever on a line past the first; Qt also lays the
// notes out afresh under such a page when the box's width changes. Here
// letters are pasted into an opened paragraph of lines 22 inches high,
// letters an inch apart, which makes it 12.7 million pixels tall, in notes
// that had no page; then the box's width changes.
void tst_RichTextBox::tallParagraphSurvivesANewWidth()
{
    RichTextBox box;
    box.resize(281, 273);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LoadFile(writeFile("{\\rtf1\\pard\\sl-31680{\\expndtw1440 xy}\\par}")).ok);
    QVERIFY(WaitUntilLaidOut(box, 10000));
    QTextCursor cursor(box.document());
    cursor.setPosition(1);
    box.setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(QString(12000, u'x'));
    {
        const Watchdog watchdog("laying out a paragraph 12.7 million pixels tall", std::chrono::seconds(60));
        box.paste();
        box.resize(301, 273);
        QVERIFY2(WaitUntilLaidOut(box, 60000), "the notes laid out to their end within a minute");
    }
    const qreal height = box.document()->documentLayout()->documentSize().height();
    QVERIFY2(height > 8.4e6, qPrintable(QStringLiteral("%1 pixels").arg(height)));
}

// Notes short enough go without a page of their own (a page makes Qt lay
// every table out again on each key above it): typed notes that grow past
// Qt's first page of 2^23 pixels, here a line 22 inches high per Enter, get
// the page on their way, and do not hang when Qt lays them out afresh.
// (Return in an empty paragraph gives a plain one: each line holds a letter.)
void tst_RichTextBox::typedNotesGrowPastQtsOwnPage()
{
    RichTextBox box;
    box.resize(281, 273);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LoadFile(writeFile("{\\rtf1\\pard\\sl-31680 top}")).ok);
    QVERIFY(WaitUntilLaidOut(box, 10000));
    box.moveCursor(QTextCursor::End);
    {
        const Watchdog watchdog("laying out typed lines past 2^23 pixels", std::chrono::seconds(60));
        for (int line = 0; line < 4100; ++line) {
            QTest::keyClick(&box, Qt::Key_Return);
            QTest::keyClick(&box, Qt::Key_A);
        }
        // Laid out afresh, as a new width does.
        box.resize(301, 273);
        QVERIFY2(WaitUntilLaidOut(box, 60000), "the notes laid out to their end within a minute");
    }
    const qreal height = box.document()->documentLayout()->documentSize().height();
    QVERIFY2(height > 8.4e6, qPrintable(QStringLiteral("%1 pixels").arg(height)));
    QCOMPARE(box.document()->blockCount(), 4101);
}

// Rows as tall as a file may make them (\\trrh, 44 inches) make notes
// taller than Qt's first page from few characters: Qt looped for ever
// laying them out, the window frozen. Such notes get the page, or are
// refused when too tall even for it.
void tst_RichTextBox::tallRowsGetThePageOrAreRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("tallPage");
    const auto rows = [](const char *height, int count, bool inTable) {
        QByteArray body;
        for (int row = 0; row < count; ++row) {
            body += "\\trowd\\trrh" + QByteArray(height) + "\\cellx2000\\cellx4000"
                + (inTable ? "\\intbl" : "") + " a" + QByteArray::number(row) + "\\cell b\\cell\\row\n";
        }
        return body;
    };
    QTest::newRow("2,500 rows 44 inches tall, 10.6 million pixels")
        << rows("63360", 2500, true) << true << true;
    QTest::newRow("4,000 such rows without \\intbl, one table of 16.9 million pixels")
        << rows("63360", 4000, false) << true << true;
    QTest::newRow("10,000 rows of 2^31 - 1 and -2^31 twips")
        << rows("2147483647", 5000, true) + rows("-2147483648", 5000, true) << false << false;
    // Words that could, at worst, make notes that tall get the page where it
    // costs nothing; beside tables, which Qt lays out again at every key
    // under it, they go without as long as their likely height is far less.
    QTest::newRow("300,000 one-letter words") << QByteArray("a ").repeated(300'000) << true << true;
    QTest::newRow("300,000 one-letter words beside a table of 300 cells")
        << QByteArray("a ").repeated(300'000) + "\\par " + rows("0", 150, true) << true << false;
    // Latin letters as wide as an em, at 100 points, in a box that holds
    // one a line: 8.6 million pixels, a third more than the estimate's
    // likely height, which alone kept them from the page; Qt looped for
    // ever laying them out.
    QTest::newRow("wide letters, taller than the estimate reckons")
        << ("\\pard\\fs200 " + QByteArray("\\u198?\\u198?\\u198? ").repeated(100) + "\\par\n").repeated(185)
        << true << true;
}

void tst_RichTextBox::tallRowsGetThePageOrAreRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, opens);
    QFETCH(bool, tallPage);
    RichTextBox box;
    box.resize(281, 273);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const Watchdog watchdog("opening and laying out tall rows", std::chrono::seconds(120));
    const FileResult loaded = box.LoadFile(writeFile("{\\rtf1\\ansi " + body + "\\pard end\\par}"));
    QCOMPARE(loaded.ok, opens);
    if (!opens) {
        QVERIFY2(loaded.reason.contains(QLatin1String("too long")), qPrintable(loaded.reason));
        return;
    }
    QCOMPARE(box.document()->pageSize().height() == kNotesPageHeight, tallPage);
    QVERIFY2(WaitUntilLaidOut(box, 100000), "the notes laid out to their end");
    const qreal height = box.document()->documentLayout()->documentSize().height();
    QVERIFY2(height > 0 && height < kNotesPageHeight, qPrintable(QStringLiteral("%1 pixels").arg(height)));
}

// The notes' height is estimated once as a file is opened, while it is
// read: a second pass over the whole document cost as much again.
void tst_RichTextBox::eachParagraphIsMeasuredOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain text") << QByteArray("one\ntwo\nthree\n");
    QTest::newRow("RTF with a table and a last paragraph left open") << QByteArray(
        "{\\rtf1 one\\par two\\par\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\par c\\cell\\row"
        "\\trowd\\cellx1000\\intbl d\\cell\\row\\pard three\\par last}");
    QTest::newRow("RTF with notes after the body")
        << QByteArray("{\\rtf1 body{\\footnote\\ftnalt note}\\par more\\par}");
}

void tst_RichTextBox::eachParagraphIsMeasuredOnce()
{
    QFETCH(QByteArray, bytes);
    RichTextBox box;
    const qint64 before = EstimatedParagraphs();
    QVERIFY(box.LoadFile(writeFile(bytes)).ok);
    QCOMPARE(EstimatedParagraphs() - before, qint64(box.document()->blockCount()));
}

void tst_RichTextBox::loadReplacesFormattingAndUndo()
{
    RichTextBox box;
    box.setHtml(QStringLiteral("<b>bold</b><table><tr><td>cell</td></tr></table>"));
    QVERIFY(box.LoadFile(writeFile("plain"), NoteFileType::RichText).ok);
    QCOMPARE(box.Text(), QStringLiteral("plain"));
    QVERIFY(!QTextCursor(box.document()).charFormat().font().bold());
    QCOMPARE(box.document()->rootFrame()->childFrames().size(), 0);
    QVERIFY(!box.document()->isUndoAvailable());
    // The user edits the loaded notes and can undo that.
    QTest::keyClicks(&box, QStringLiteral("x"));
    QVERIFY(box.document()->isUndoAvailable());
}

void tst_RichTextBox::everyScriptShows_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("Japanese in Shift-JIS, in a font the system lacks")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 "
                      "\\'93\\'fa\\'96\\'7b\\'8c\\'ea\\'82\\'cc\\'83\\'81\\'83\\'82}")
        << QStringLiteral("日本語のメモ");
    QTest::newRow("Chinese in GBK") << QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4}")
                                    << QStringLiteral("中文");
}

// Chinese and Japanese text is drawn in a font that has its glyphs (the
// README's commands install one): no box (glyph 0) stands in for a
// character.
void tst_RichTextBox::everyScriptShows()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    RichTextBox box;
    box.resize(281, 273);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LoadFile(writeFile(file)).ok);
    QCOMPARE(box.Text(), text);
    // Laid out in the font the notes give it, with Qt's fallback fonts.
    QTextCursor cursor(box.document());
    cursor.setPosition(1);
    QTextLayout layout(text, cursor.charFormat().font().resolve(box.document()->defaultFont()));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun &run : runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        QVERIFY2(!glyphs.contains(0u),
                 qPrintable(run.rawFont().familyName() + QStringLiteral(" has no glyph")));
    }
}

void tst_RichTextBox::openedNotesShowTheirBeginning_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray lines = QByteArray("a line of the notes\\par ").repeated(300);
    QTest::newRow("groups left open at the end") << "{\\rtf1{\\b{\\i " + lines + "{\\ul end";
    QTest::newRow("a table left open at the end")
        << "{\\rtf1{\\b{\\i " + lines + "\\trowd\\cellx1000\\intbl x\\cell";
    QTest::newRow("shorter than the box, left open") << QByteArray("{\\rtf1{\\b{\\i short\\par x\\par");
    QTest::newRow("a closed document") << "{\\rtf1 " + lines + "end}";
    QTest::newRow("plain text") << QByteArray("a line\r\n").repeated(300);
}

// Whatever the file, and wherever the notes before it were scrolled to, the
// notes open at their first line, with the cursor there.
void tst_RichTextBox::openedNotesShowTheirBeginning()
{
    QFETCH(QByteArray, file);
    RichTextBox box;
    box.resize(281, 273);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LoadFile(writeFile("{\\rtf1 " + QByteArray("before\\par ").repeated(300) + "}")).ok);
    box.moveCursor(QTextCursor::End);
    QVERIFY(box.verticalScrollBar()->value() > 0);
    box.verticalScrollBar()->setValue(300);

    QVERIFY(box.LoadFile(writeFile(file)).ok);
    QCoreApplication::processEvents();
    QCOMPARE(box.verticalScrollBar()->value(), 0);
    QCOMPARE(box.horizontalScrollBar()->value(), 0);
    QCOMPARE(box.textCursor().position(), 0);
}

// Ctrl+End while Qt is still laying the notes out in the background: the
// box lays them out to their end first, a slice at a time with the window
// answering in between, and shows it.
void tst_RichTextBox::ctrlEndRightAfterOpeningShowsTheEnd()
{
    const QByteArray piece
        = "\\pard Rain again.\\par\\trowd\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row\n";
    RichTextBox box;
    box.resize(400, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LoadFile(writeFile("{\\rtf1 " + piece.repeated(3000) + "\\pard The end.\\par}")).ok);
    QVERIFY2(!box.IsLaidOut(), "the notes are long enough to be laid out in the background");
    int answered = 0;
    QTimer ticks;
    connect(&ticks, &QTimer::timeout, this, [&] { ++answered; });
    ticks.start(0);
    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    ticks.stop();
    QVERIFY(box.IsLaidOut());
    QVERIFY2(answered > 0, "the window answered while the notes were laid out");
    QCOMPARE(box.textCursor().position(), box.document()->characterCount() - 1);
    QVERIFY(box.viewport()->rect().contains(box.cursorRect()));
}

// A file that takes long to read shows a progress window while the box
// goes on; its Cancel keeps the notes as they were, and a box that goes
// away meanwhile (the program ended) stops the reading, touching nothing.
void tst_RichTextBox::longOpenCanBeCancelled_data()
{
    QTest::addColumn<bool>("boxGoes");
    QTest::newRow("Cancel") << false;
    QTest::newRow("the box goes") << true;
}

void tst_RichTextBox::longOpenCanBeCancelled()
{
    QFETCH(bool, boxGoes);
    const QString file = writeFile(LongRtf());
    QPointer<RichTextBox> box = new RichTextBox;
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    box->setPlainText(QStringLiteral("my notes"));
    bool progressShown = false;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        QProgressDialog *progress = ShownProgress();
        if (!progress || progressShown)
            return;
        progressShown = true;
        if (boxGoes)
            delete box.data();
        else
            QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
    });
    look.start(20);
    const FileResult loaded = box->LoadFile(file);
    QVERIFY2(progressShown, "the progress window showed while the file was read");
    QVERIFY(!loaded.ok);
    QVERIFY(loaded.cancelled);
    if (boxGoes) {
        QVERIFY(box.isNull());
        return;
    }
    QCOMPARE(box->toPlainText(), QStringLiteral("my notes"));
    delete box.data();
}

// Keys typed while a file is read, before its progress window shows and
// while it does, go in at the cursor once the file is open, or into the
// notes kept when the open is cancelled (Escape). A space is no Cancel.
void tst_RichTextBox::keysTypedWhileOpeningAreKept_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("notesStart");
    QTest::newRow("opened: at the start of the opened notes")
        << false << QStringLiteral("TYPED MOREThe party");
    QTest::newRow("cancelled: where the cursor was in the notes kept")
        << true << QStringLiteral("my notesTYPED MORE");
}

void tst_RichTextBox::keysTypedWhileOpeningAreKept()
{
    QFETCH(bool, cancel);
    QFETCH(QString, notesStart);
    const QString file = writeFile(LongRtf());
    RichTextBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setPlainText(QStringLiteral("my notes"));
    box.moveCursor(QTextCursor::End);
    QTimer::singleShot(100, &box, [&box] { QTest::keyClicks(&box, QStringLiteral("TYPED")); });
    bool progressShown = false;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        if (progressShown || !ShownProgress())
            return;
        progressShown = true;
        QTest::keyClicks(&box, QStringLiteral(" MORE"));
        if (cancel)
            QTest::keyClick(&box, Qt::Key_Escape);
    });
    look.start(20);
    const FileResult loaded = box.LoadFile(file);
    QVERIFY2(progressShown, "the progress window showed while the file was read");
    QCOMPARE(loaded.ok, !cancel);
    const QString notes = box.toPlainText();
    QVERIFY2(notes.startsWith(notesStart), qPrintable(notes.left(40)));
}

void tst_RichTextBox::unreadableFileKeepsTheNotes_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("missing.kst");
    QTest::newRow("a folder") << QStringLiteral(".");
    QTest::newRow("a pipe, which would wait forever") << QStringLiteral("pipe");
    QTest::newRow("a file too large for notes") << QStringLiteral("huge.kst");
}

void tst_RichTextBox::unreadableFileKeepsTheNotes()
{
    QFETCH(QString, name);
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    if (!QFile::exists(pipe))
        QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    QFile huge(dir.filePath(QStringLiteral("huge.kst")));
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(300) << 20)); // sparse: no disk used
    RichTextBox box;
    box.setHtml(QStringLiteral("<i>my</i> notes"));
    const QString html = box.toHtml();
    const FileResult loaded = box.LoadFile(dir.filePath(name), NoteFileType::RichText);
    QVERIFY(!loaded.ok);
    QVERIFY(!loaded.reason.isEmpty());
    QCOMPARE(box.toHtml(), html);
}

// Opened notes show a lone letter without Qt's shaping; words typed after
// it take its format, colour and all, and are shaped as usual.
void tst_RichTextBox::textTypedAfterALoneLetterIsShaped()
{
    RichTextBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LoadFile(writeFile("{\\rtf1{\\colortbl;\\red200\\green0\\blue0;}{\\cf1 A}}")).ok);
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, QStringLiteral("Wave"));
    QCOMPARE(box.toPlainText(), QStringLiteral("AWave"));
    const auto formatOf = [&box](int position) {
        QTextCursor cursor(box.document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    };
    QVERIFY(formatOf(0).fontStyleStrategy() & QFont::PreferNoShaping);
    for (int i = 1; i < 5; ++i) {
        QVERIFY2(!(formatOf(i).fontStyleStrategy() & QFont::PreferNoShaping), "a typed letter is shaped");
        QCOMPARE(formatOf(i).foreground().color(), QColor(200, 0, 0));
    }
}

QTEST_MAIN(tst_RichTextBox)
#include "tst_richtextbox.moc"
