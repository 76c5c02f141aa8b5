/*
 * Checks that numbered and bulleted lists in RTF come out as the right label text at the start of
 * each item's paragraph. Small tests call the number, level text and label functions directly,
 * while the larger ones build an RTF string from a list table, overrides and items, read it into a
 * QTextDocument and compare its plain text. Labels are ordinary characters in that document, so
 * the text comparison covers them. Two further tests look at the indents, one of them on files
 * saved by a word processor. The tests share no state: counters live only as long as one read.
 */
#include "documentquery.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/reader/destinations/rtflisttable.h"
#include "notes/rtf/rtfreader.h"
#include "tests/testimages.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {

// Reads into a fresh document on each call, so one row's counters and formats can't reach the
// next. Paragraphs come back joined by line feeds, with none after the last one.
QString DocumentText(const QByteArray &rtf)
{
    QTextDocument document;
    ReadRtf(rtf, &document);
    return document.toPlainText();
}

// A list table of one list, id 7, with the given levels, and overrides
// \ls1 and \ls2 of it (\ls2 restarting at `restartAt` when not 0).
QByteArray Lists(const QByteArray &levels, int restartAt = 0)
{
    QByteArray overrides = "{\\listoverride\\listid7\\listoverridecount0\\ls1}";
    // The single \lfolevel group stands for level 0, so a restart value changes the first level
    // only and deeper levels keep the starts given in the list table.
    if (restartAt)
        overrides
            += "{\\listoverride\\listid7\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat"
            + QByteArray::number(restartAt) + "}\\ls2}";
    else
        overrides += "{\\listoverride\\listid7\\listoverridecount0\\ls2}";
    // \listid7 is what ties the overrides to the list, so it must be the same number in both
    // tables. Items name an override by \ls, not the list itself.
    return "{\\*\\listtable{\\list\\listtemplateid1" + levels
        + "{\\listname ;}\\listid7}}{\\*\\listoverridetable" + overrides + "}";
}

// "1." on level 0, "1.a)" on level 1.
const QByteArray kOutline
    = "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"
      "\\fi-360\\li720}"
      "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'04\\'00.\\'01);}"
      "{\\levelnumbers\\'01\\'03;}\\fi-360\\li1440}";

// Starts with \pard so that nothing carries over from the paragraph before. The space after the
// \ilvl number ends the control word and is not part of the text. \par comes last, so whatever
// follows must begin with a backslash or a brace, or it would run into the control word.
QByteArray Item(int ls, int level, const char *text)
{
    return "\\pard\\fi-360\\li720\\ls" + QByteArray::number(ls) + "\\ilvl" + QByteArray::number(level) + " "
        + text + "\\par";
}

// The font table and list tables go before the body because items refer to them by number. Entries
// in `fontTable` must use numbers other than \f0, which is the default font here.
QByteArray Rtf(const QByteArray &fontTable, const QByteArray &lists, const QByteArray &body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}" + fontTable + "}" + lists + body
        + "}";
}

// \pict data is written as hexadecimal digits, so the image bytes can sit inside an RTF string
// without any escaping.
QByteArray PngHex()
{
    return PngOf(QSize(4, 4), Qt::red).toHex();
}

} // namespace

// Qt Test finds a slot's rows by name: X_data() runs before X(), which is then called once for
// each row. Renaming one of a pair without the other leaves the test without its data.
class TestRtfLists : public QObject
{
    Q_OBJECT

private slots:
    void NumberFormats_data();
    void NumberFormats();
    void LevelTexts_data();
    void LevelTexts();
    void Labels_data();
    void Labels();
    void LongLabelIsCut();
    void Documents_data();
    void Documents();
    void LabelTakesTheParagraphsHangingIndent();
    void WriterFiles_data();
    void WriterFiles();
};

void TestRtfLists::NumberFormats_data()
{
    // Values are streamed in the order of the columns, and their types must match the column types
    // exactly. The format constants therefore have to be plain int.
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");

    using namespace RtfListFormat;
    QTest::newRow("decimal") << 12 << kDecimal << "12";
    QTest::newRow("upper roman") << 4 << kUpperRoman << "IV";
    // Traced by its parts: 1000 is m, 900 is cm, 90 is xc and 4 is iv.
    QTest::newRow("lower roman") << 1994 << kLowerRoman << "mcmxciv";
    QTest::newRow("roman has no zero") << 0 << kUpperRoman << "0";
    QTest::newRow("roman stops at 3999") << 4000 << kUpperRoman << "4000";
    QTest::newRow("upper letter") << 1 << kUpperLetter << "A";
    // Past z the letter is repeated instead of moving to two different letters. For 28, (28 - 1) %
    // 26 = 1 picks b, and (28 - 1) / 26 + 1 = 2 is how often it is shown.
    QTest::newRow("lower letter past z doubles") << 28 << kLowerLetter << "bb";
    // 780 would still be thirty Zs; 781 would need thirty-one As, so the number falls back to
    // digits.
    QTest::newRow("letters stop at thirty") << 781 << kUpperLetter << "781";
    QTest::newRow("ordinal") << 22 << kOrdinal << "22nd";
    // 11 to 13 take "th" whatever their last digit, unlike 22 in the row above.
    QTest::newRow("ordinal teens") << 13 << kOrdinal << "13th";
    QTest::newRow("cardinal text") << 21 << kCardinalText << "Twenty-one";
    QTest::newRow("ordinal text") << 3 << kOrdinalText << "Third";
    QTest::newRow("ordinal text of a round ten") << 40 << kOrdinalText << "Fortieth";
    QTest::newRow("ordinal text past 99 in digits") << 101 << kOrdinalText << "101st";
    QTest::newRow("leading zero") << 7 << kLeadingZero << "07";
    QTest::newRow("leading zero on two digits") << 12 << kLeadingZero << "12";
    QTest::newRow("bullet shows no number") << 3 << kBullet << "";
    QTest::newRow("none") << 3 << kNone << "";
    QTest::newRow("unknown format is decimal") << 5 << 60 << "5";
}

void TestRtfLists::NumberFormats()
{
    QFETCH(int, number);
    QFETCH(int, format);
    QFETCH(QString, text);
    QCOMPARE(FormatListNumber(number, format), text);
}

// A stored level text begins with a character that holds its length. The positions count from 1
// after that character and say which codes are level placeholders and which are not.
void TestRtfLists::LevelTexts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("positions");
    QTest::addColumn<QString>("text");

    QTest::newRow("number and full stop") << S(u"\x02\x00.") << QByteArray("\x01") << S(u"\x00.");
    // The length 4 covers two placeholders and two literal characters. Positions 1 and 3 mark the
    // codes for levels 0 and 1, which stay in the result for the label to fill in later.
    QTest::newRow("two levels") << S(u"\x04\x00.\x01)") << QByteArray("\x01\x03") << S(u"\x00.\x01)");
    QTest::newRow("section sign before the number")
        << S(u"\x03\u00A7 \x00") << QByteArray("\x03") << S(u"\u00A7 \x00");
    // Length 2 takes the placeholder and the full stop, which leaves the semicolon outside.
    QTest::newRow("the terminator past the length is left out")
        << S(u"\x02\x00.;") << QByteArray("\x01") << S(u"\x00.");
    QTest::newRow("a length past the text stops at its end")
        << S(u"\x09\x00.") << QByteArray("\x01") << S(u"\x00.");
    QTest::newRow("without positions, codes below 9 are placeholders")
        << S(u"\x03(\x00)") << QByteArray() << S(u"(\x00)");
    // Only position 1 is listed, so the code 1 in second place is neither a placeholder nor
    // printable text and must not reach the label.
    QTest::newRow("a code below 9 at no given position is dropped")
        << S(u"\x03\x00\x01.") << QByteArray("\x01") << S(u"\x00.");
    QTest::newRow("a bullet") << S(u"\x01\u2022") << QByteArray() << S(u"\u2022");
    // There is not even a length character to read here, so this guards the access to the first
    // one.
    QTest::newRow("empty") << QString() << QByteArray() << QString();
}

void TestRtfLists::LevelTexts()
{
    QFETCH(QString, stored);
    QFETCH(QByteArray, positions);
    QFETCH(QString, text);
    QCOMPARE(LevelTextFromFile(stored, positions), text);
}

void TestRtfLists::Labels_data()
{
    QTest::addColumn<int>("level");
    // The enumerators are cast to int to match this column's type, and Labels() casts them back.
    QTest::addColumn<int>("follow");
    QTest::addColumn<bool>("legal");
    QTest::addColumn<QString>("label");

    QTest::newRow("outline") << 1 << int(RtfListLevel::Follow::Tab) << false << "III.b)\t";
    QTest::newRow("followed by a space") << 1 << int(RtfListLevel::Follow::Space) << false << "III.b) ";
    QTest::newRow("followed by nothing") << 1 << int(RtfListLevel::Follow::Nothing) << false << "III.b)";
    // Only the other levels turn decimal: upper roman III becomes 3 and letter b becomes 2, while
    // the level's own number 4 keeps its lower roman form, iv.
    QTest::newRow("legal numbering shows the others in decimal")
        << 2 << int(RtfListLevel::Follow::Tab) << true << "3.2.iv\t";
    QTest::newRow("a level without text: number and full stop")
        << 3 << int(RtfListLevel::Follow::Tab) << false << "5.\t";
}

void TestRtfLists::Labels()
{
    QFETCH(int, level);
    QFETCH(int, follow);
    QFETCH(bool, legal);
    QFETCH(QString, label);

    // One set of levels serves all rows; a row changes only the follow character and legal flag of
    // the level it asks for. With the numbers 3, 2, 4 and 5, level 1 puts III and b into its text.
    // Level 3 sets no text, to reach the fallback of number and full stop.
    RtfListLevels levels;
    levels[0].format = RtfListFormat::kUpperRoman;
    levels[1].format = RtfListFormat::kLowerLetter;
    levels[1].hasText = true;
    levels[1].text = S(u"\x00.\x01)");
    levels[2].format = RtfListFormat::kLowerRoman;
    levels[2].hasText = true;
    levels[2].text = S(u"\x00.\x01.\x02");
    levels[3].format = RtfListFormat::kDecimal;
    levels[size_t(level)].follow = RtfListLevel::Follow(follow);
    levels[size_t(level)].legal = legal;
    const RtfListNumbers numbers {3, 2, 4, 5};
    QCOMPARE(ListLabel(levels, level, numbers), label);
}

// A level text of 255 places for a nine-digit number would make 2,295
// characters of label for a few bytes of item: a label is cut, so label
// text never grows faster than the file.
void TestRtfLists::LongLabelIsCut()
{
    RtfListLevels levels;
    levels[0].format = RtfListFormat::kDecimal;
    levels[0].hasText = true;
    levels[0].text = QString(255, QChar(0));
    levels[0].follow = RtfListLevel::Follow::Tab;
    const RtfListNumbers numbers {999999999};
    const QString label = ListLabel(levels, 0, numbers);
    // The cut applies to the number text, and the following tab is added after it, hence the one
    // extra character. Without that order a long label would lose the tab that separates it from
    // the item.
    QCOMPARE(label.size(), RtfLimit::kMaxLabelLength + 1);
    QVERIFY(label.startsWith(QStringLiteral("999999999999999999")));
    QVERIFY(label.endsWith(u'\t'));
}

// Expected texts end in a line feed that Documents() adds, so "1.\ta\n" means one paragraph and no
// empty one after the final \par.
void TestRtfLists::Documents_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    const QByteArray outline = Lists(kOutline);
    QTest::newRow("counters continue through a list")
        << Rtf("", outline, Item(1, 0, "a") + Item(1, 0, "b") + Item(1, 0, "c")) << "1.\ta\n2.\tb\n3.\tc\n";
    // The second "a" item moves level 0 to 2, so the next sublevel item starts again at a) and
    // shows the new parent number: 2.a).
    QTest::newRow("a higher level's item restarts the lower level")
        << Rtf("", outline,
               Item(1, 0, "a") + Item(1, 1, "x") + Item(1, 1, "y") + Item(1, 0, "b") + Item(1, 1, "z"))
        << "1.\ta\n1.a)\tx\n1.b)\ty\n2.\tb\n2.a)\tz\n";
    QTest::newRow("a paragraph between items does not restart")
        << Rtf("", outline, Item(1, 0, "a") + "\\pard between\\par" + Item(1, 0, "b"))
        << "1.\ta\nbetween\n2.\tb\n";
    // Both overrides point to the same list, yet \ls2 starts at 1 again without any restart value
    // of its own.
    QTest::newRow("another override restarts")
        << Rtf("", outline, Item(1, 0, "a") + Item(2, 0, "b")) << "1.\ta\n1.\tb\n";
    QTest::newRow("override's start")
        << Rtf("", Lists(kOutline, 5), Item(1, 0, "a") + Item(2, 0, "b")) << "1.\ta\n5.\tb\n";
    // The sublevel label shows the parent's start value, 1, but doesn't use it up: the parent's
    // first item is still 1 and not 2.
    QTest::newRow("a sublevel item before any of its parent's")
        << Rtf("", outline, Item(1, 1, "x") + Item(1, 0, "a")) << "1.a)\tx\n1.\ta\n";
    QTest::newRow("level's start and roman numbers") << Rtf(
        "", Lists("{\\listlevel\\levelnfc1\\levelstartat4{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"),
        Item(1, 0, "a") + Item(1, 0, "b")) << "IV.\ta\nV.\tb\n";
    QTest::newRow("section sign and a space after the label") << Rtf(
        "",
        Lists("{\\listlevel\\levelnfc0\\levelfollow1{\\leveltext\\'03\\'a7 \\'00;}{\\levelnumbers\\'03;}}"),
        Item(1, 0, "Scope")) << S(u"\u00A7 1 Scope\n");
    // \levelfollow2 puts nothing between label and text, so "(1" and "x" touch. The "a" item would
    // normally reset level 1; with \levelnorestart the next one is 2.
    QTest::newRow("no restart below a higher level")
        << Rtf("",
               Lists("{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
                     "{\\listlevel\\levelnfc0\\levelnorestart\\levelfollow2{\\leveltext\\'02(\\'01;}{"
                     "\\levelnumbers\\'02;}}"),
               Item(1, 1, "x") + Item(1, 0, "a") + Item(1, 1, "y"))
        << "(1x\n1.\ta\n(2y\n";
    // With \levelrestart1 the third level ignores the level 1 item "a" and goes on to ii, but the
    // level 0 item "B" sets it back to i.
    QTest::newRow("\\levelrestart: restarts only after the levels it names")
        << Rtf("",
               Lists("{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}{\\listlevel\\levelnfc4{\\leveltext\\'"
                     "02\\'01.;}}"
                     "{\\listlevel\\levelnfc2\\levelrestart1{\\leveltext\\'02\\'02.;}}"),
               Item(1, 0, "A") + Item(1, 2, "x") + Item(1, 1, "a") + Item(1, 2, "y") + Item(1, 0, "B")
                   + Item(1, 2, "z"))
        << "1.\tA\ni.\tx\na.\ta\nii.\ty\n2.\tB\ni.\tz\n";
    // The replacement looks for the exact text that Lists() writes for \ls2, so a change there
    // must be repeated here; otherwise nothing is replaced and the row fails. Start 2 in upper
    // letters gives B, then C.
    QTest::newRow("an override's own level format")
        << Rtf("",
               Lists(kOutline).replace("\\listoverridecount0\\ls2",
                                       "\\listoverridecount1{\\lfolevel\\listoverrideformat{\\listlevel"
                                       "\\levelnfc3\\levelstartat2{\\leveltext\\'02\\'00);}}}\\ls2"),
               Item(1, 0, "a") + Item(2, 0, "b") + Item(2, 0, "c"))
        << "1.\ta\nB)\tb\nC)\tc\n";
    QTest::newRow("a level numbered none has no label")
        << Rtf("", Lists("{\\listlevel\\levelnfc255{\\leveltext\\'00;}{\\levelnumbers;}}"), Item(1, 0, "a"))
        << "a\n";
    QTest::newRow("Symbol bullet") << Rtf(
        "{\\f3\\fbidi \\froman\\fcharset2 Symbol;}",
        Lists("{\\listlevel\\levelnfc23{\\leveltext\\'01\\'b7;}{\\levelnumbers;}\\f3\\fi-360\\li720}"),
        Item(1, 0, "a")) << S(u"\u2022\ta\n");
    QTest::newRow("Symbol bullet as a private-use character")
        << Rtf("{\\f3\\fcharset2 Symbol;}",
               Lists("{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f3}"),
               Item(1, 0, "a"))
        << S(u"\u2022\ta\n");
    // The codes mean these signs only in Wingdings, so the result depends on looking up \f10 of
    // each level in the font table.
    QTest::newRow("Wingdings square, arrow and check")
        << Rtf("{\\f10\\fnil\\fcharset2 Wingdings;}",
               Lists("{\\listlevel\\levelnfc23{\\leveltext\\'01\\'a7;}\\f10}"
                     "{\\listlevel\\levelnfc23{\\leveltext\\'01\\'d8;}\\f10}"
                     "{\\listlevel\\levelnfc23{\\leveltext\\'01\\'fc;}\\f10}"),
               Item(1, 0, "a") + Item(1, 1, "b") + Item(1, 2, "c"))
        << S(u"\u25AA\ta\n\u2B9A\tb\n\u2714\tc\n");
    QTest::newRow("Courier New o") << Rtf(
        "{\\f2\\fmodern Courier New;}", Lists("{\\listlevel\\levelnfc23{\\leveltext\\'01o;}\\f2}"),
        Item(1, 0, "a")) << "o\ta\n";
    // The third item has no label in the file and still gets 3, so items that bring their own
    // label must advance the counter too. The second label stands before its paragraph's \pard and
    // has to survive that reset.
    QTest::newRow("the file's own label, and no second one") << Rtf(
        "", outline,
        "\\pard\\ls1{\\listtext 1.\\tab}a\\par{\\listtext\\pard 2.\\tab}\\pard\\ls1 b\\par" + Item(1, 0, "c"))
                                                             << "1.\ta\n2.\tb\n3.\tc\n";
    QTest::newRow("spaces before the file's own label: one label")
        << Rtf("", outline, "\\pard\\ls1   {\\listtext 1.\\tab}a\\par\\pard\\ls1 {\\listtext 2.\\tab}b\\par")
        << "1.\ta\n2.\tb\n";
    // The first of the three spaces ends the control word \ls1; the other two are text. They must
    // wait until the label is written, or they would end up in front of it.
    QTest::newRow("spaces before an item's text stay, after its label")
        << Rtf("", outline, "\\pard\\ls1   {\\b a}\\par") << "1.\t  a\n";
    // No text ever arrives for this item, so its label can't depend on the first character and has
    // to be written by \par at the latest.
    QTest::newRow("an empty item shows its label")
        << Rtf("", outline, Item(1, 0, "") + Item(1, 0, "b")) << "1.\t\n2.\tb\n";
    QTest::newRow("an override the file does not define has no label")
        << Rtf("", outline, Item(9, 0, "a")) << "a\n";
    // The items end with \cell instead of \par, and the count runs on from one table to the next.
    // The leading line feed is the empty paragraph before the first table.
    QTest::newRow("list items in table cells") << Rtf(
        "", outline,
        "\\trowd\\cellx2000\\pard\\intbl\\ls1 a\\cell\\row\\trowd\\cellx2000\\pard\\intbl\\ls1 b\\cell\\row")
                                               << "\n1.\ta\n2.\tb\n\n"; // the table, then the paragraph after
                                                                        // it
    QTest::newRow("a label before a picture")
        << Rtf("", outline, "\\pard\\ls1{\\pict\\pngblip " + PngHex() + "}\\par") << "1.\t\uFFFC\n";

    // The older paragraph numbering: each paragraph carries its own \pn.
    const QByteArray decimal = "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}";
    // \pntxta is the text after the number, here a full stop. There is no list table, so the count
    // can only come from the numbered paragraph before.
    QTest::newRow("\\pn numbers continue")
        << Rtf("", "", "\\pard" + decimal + "a\\par\\pard" + decimal + "b\\par") << "1.\ta\n2.\tb\n";
    QTest::newRow("\\pn restarts after an unnumbered paragraph")
        << Rtf("", "", "\\pard" + decimal + "a\\par\\pard x\\par\\pard" + decimal + "b\\par")
        << "1.\ta\nx\n1.\tb\n";
    // \pnlvlcont marks a further paragraph of the same item: it shows nothing but, unlike the
    // plain paragraph in the row above, doesn't break the run.
    QTest::newRow("\\pn continuation paragraph has no label and keeps the count") << Rtf(
        "", "", "\\pard" + decimal + "a\\par\\pard{\\*\\pn\\pnlvlcont}more\\par\\pard" + decimal + "b\\par")
                                                                                  << "1.\ta\nmore\n2.\tb\n";
    QTest::newRow("\\pn letters in brackets from a start")
        << Rtf("", "", "\\pard{\\*\\pn\\pnlvlbody\\pnucltr\\pnstart3{\\pntxtb (}{\\pntxta )}}c\\par")
        << "(C)\tc\n";
    QTest::newRow("\\pn bullet in Symbol") << Rtf(
        "{\\f3\\fcharset2 Symbol;}", "", "\\pard{\\*\\pn\\pnlvlblt\\pnf3\\pnindent360{\\pntxtb \\'b7}}a\\par")
                                           << S(u"\u2022\ta\n");
    // \pnlvl counts from 1 for the highest level, where \ilvl counts from 0.
    QTest::newRow("\\pn levels: a higher level restarts the lower") << Rtf(
        "", "",
        "\\pard{\\*\\pn\\pnlvl1\\pnucrm{\\pntxta .}}A\\par\\pard{\\*\\pn\\pnlvl2\\pnlcltr{\\pntxta )}}x\\par"
        "\\pard{\\*\\pn\\pnlvl1\\pnucrm{\\pntxta .}}B\\par\\pard{\\*\\pn\\pnlvl2\\pnlcltr{\\pntxta )}}y\\par")
                                                                    << "I.\tA\na)\tx\nII.\tB\na)\ty\n";
    QTest::newRow("\\pntext given, no second label")
        << Rtf("", "", "\\pard{\\pntext 7.\\tab}" + decimal + "a\\par") << "7.\ta\n";
}

void TestRtfLists::Documents()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(DocumentText(rtf) + "\n", text);
}

// RTF measures in twips, and 15 of them make one unit here: \li720 gives 48 and \fi-360 gives -24.
// The label thus starts at 24, and its tab has to carry the text to 48.
void TestRtfLists::LabelTakesTheParagraphsHangingIndent()
{
    QTextDocument document;
    ReadRtf(Rtf("", Lists(kOutline), "\\pard\\fi-360\\li720\\ls1 {\\b first}\\par"), &document);
    const QTextBlock block = document.begin();
    QCOMPARE(block.text(), QString("1.\tfirst"));
    QCOMPARE(block.blockFormat().leftMargin(), 48.0);
    QCOMPARE(block.blockFormat().textIndent(), -24.0);
    // Laid out, the item's text starts at the paragraph's indent, where word
    // processors put it, not at the next default tab stop.
    document.setTextWidth(400);
    // Asking for the size makes the layout happen now, so that the block has a line to measure
    // below.
    document.documentLayout()->documentSize();
    const QTextLine line = block.layout()->lineAt(0);
    // The first f in the block is the start of "first", because the label "1." and its tab contain
    // none.
    const qreal textStart = line.cursorToX(int(block.text().indexOf(QLatin1Char('f'))));
    QCOMPARE(qRound(block.layout()->position().x() + textStart), 48 + qRound(document.documentMargin()));
}

void TestRtfLists::WriterFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // Saved by LibreOffice Writer from a page with nested numbered and bulleted
    // lists; its labels keep the space LibreOffice writes before them.
    QTest::newRow("labels given")
        << "libreoffice-lists.rtf"
        << S(u"Campaign notes\nThe party met at the inn.\nLoot\n 1.\tSword of fire \n"
             u" a.\tFire damage\n b.\tGlows\n 2.\tShield \n\u2022\tRope \n"
             u"\u2022\tTorches\n\u2022\tTen of them\nEnd of session.");
    // The same file with its \\listtext groups taken out, as writers that
    // leave labels to the list table store it.
    QTest::newRow("labels from the list table")
        << "libreoffice-lists-nolabels.rtf"
        << S(u"Campaign notes\nThe party met at the inn.\nLoot\n1.\tSword of fire \na.\tFire damage\n"
             u"b.\tGlows\n2.\tShield \n\u2022\tRope \n\u2022\tTorches\n\u2022\tTen of them\nEnd of session.");
}

// Both files must give the same indents, whether the labels come from the file or from the list
// table. Block 3 is the first list item, "Sword of fire", after the title, the sentence and
// "Loot". The margins are left as divisions by 15 to show the twips, 709 and -283, they come from.
void TestRtfLists::WriterFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    QFile file(QFINDTESTDATA("data/rtf/" + name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument document;
    ReadRtf(file.readAll(), &document);
    QCOMPARE(document.toPlainText(), text);
    const QTextBlockFormat item = document.findBlockByNumber(3).blockFormat();
    QCOMPARE(item.leftMargin(), 709 / 15.0);
    QCOMPARE(item.textIndent(), -283 / 15.0);
}

// Supplies main() with the application object that fonts and layout need. The include after it
// brings in the meta-object code for the class above, which is required because the class is
// declared in a source file, and its name must follow this file's name.
QTEST_MAIN(TestRtfLists)
#include "tst_rtflists.moc"
