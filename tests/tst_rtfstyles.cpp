#include "documentquery.h"
#include "notes/rtf/reader/destinations/rtffonttable.h"
#include "notes/rtf/rtfreader.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

namespace {

// Bold, italic and script of a format, as "b", "i", "sup", "sub" joined.
QString Look(const QTextCharFormat &format)
{
    QStringList parts;
    if (format.fontWeight() >= QFont::Bold)
        parts << "b";
    if (format.fontItalic())
        parts << "i";
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        parts << "sup";
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        parts << "sub";
    return parts.join(' ');
}

const QByteArray kSheet = "{\\stylesheet{\\fs20 Normal;}{\\s1\\sbasedon0\\b\\fs32 heading 1;}"
                          "{\\s2\\sbasedon1\\i\\fs28 heading 2;}{\\*\\cs10\\additive\\i Emphasis;}"
                          "{\\*\\cs11\\additive\\super Note;}{\\s3\\sbasedon0\\sub Low;}}";

QByteArray WithSheet(const QByteArray &body)
{
    return "{\\rtf1\\ansi" + kSheet + body + "}";
}

} // namespace

class TestRtfStyles : public QObject
{
    Q_OBJECT

private slots:
    void CharacterFormatsComeFromStyles_data();
    void CharacterFormatsComeFromStyles();
    void ParagraphFormatsComeFromStyles_data();
    void ParagraphFormatsComeFromStyles();
    void StyleInTableCellKeepsItsCell();
    void FontNames_data();
    void FontNames();
    void WriterFile();
};

void TestRtfStyles::CharacterFormatsComeFromStyles_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<QString>("look");

    QTest::newRow("Normal gives the body its size") << WithSheet("\\pard body") << "body" << 10.0 << "";
    QTest::newRow("text before any \\pard is Normal") << WithSheet("body") << "body" << 10.0 << "";
    QTest::newRow("paragraph style") << WithSheet("\\pard\\plain\\s1 Title\\par") << "Title" << 16.0 << "b";
    QTest::newRow("a style after \\plain of the paragraph before")
        << WithSheet("\\pard\\s1 Title\\par\\pard\\plain body") << "body" << 10.0 << "";
    QTest::newRow("parent's formatting first, then the style's own")
        << WithSheet("\\pard\\plain\\s2 Sub") << "Sub" << 14.0 << "b i";
    QTest::newRow("the paragraph's own words override the style")
        << WithSheet("\\pard\\plain\\s1\\b0\\fs20 Quiet") << "Quiet" << 10.0 << "";
    // \plain clears the text's own formatting, not its paragraph style's.
    QTest::newRow("\\plain keeps the paragraph style")
        << WithSheet("\\pard\\s1\\i\\plain Head") << "Head" << 16.0 << "b";
    // Without \plain the characters keep what the file stated for them,
    // as DocBook's writer leaves a title's bold for the heading after it.
    QTest::newRow("a style without \\plain keeps the characters' own format")
        << WithSheet("\\pard\\b\\fs40 Title\\par\\pard\\s3 Next") << "Next" << 20.0 << "b";
    QTest::newRow("a style after a style takes its own format")
        << WithSheet("\\pard\\s3 Low\\par\\pard\\s1 Next") << "Next" << 16.0 << "b";
    QTest::newRow("character style adds to the text's formatting")
        << WithSheet("\\pard\\plain\\b x{\\cs10 word}") << "word" << 10.0 << "b i";
    QTest::newRow("character style ends with its group")
        << WithSheet("\\pard\\plain{\\cs10 a}after") << "after" << 10.0 << "";
    QTest::newRow("starred character style in the body still shows its text")
        << WithSheet("\\pard\\plain{\\*\\cs10 word}") << "word" << 10.0 << "i";
    QTest::newRow("superscript through a character style")
        << WithSheet("\\pard\\plain E=mc{\\cs11 2}") << "2" << 10.0 << "sup";
    QTest::newRow("subscript through a paragraph style")
        << WithSheet("\\pard\\plain\\s3 H2O") << "H2O" << 10.0 << "sub";
    QTest::newRow("an unknown style changes nothing")
        << WithSheet("\\pard\\plain\\s42 plain{\\cs42 x}") << "plain" << 10.0 << "";
    QTest::newRow("missing parent is left out")
        << QByteArray("{\\rtf1{\\stylesheet{\\s1\\sbasedon7\\b H;}}\\pard\\s1 Text}") << "Text" << 12.0
        << "b";
    QTest::newRow("a cycle of parents is cut, each keeps its own")
        << QByteArray("{\\rtf1{\\stylesheet{\\s1\\sbasedon2\\b A;}{\\s2\\sbasedon1\\i B;}}"
                      "\\pard\\s1 one\\par\\pard\\s2 two}")
        << "two" << 12.0 << "i";
    QTest::newRow("a style based on itself")
        << QByteArray("{\\rtf1{\\stylesheet{\\s1\\sbasedon1\\fs40 A;}}\\pard\\s1 self}") << "self" << 20.0
        << "";
    QTest::newRow("without a style sheet the default stays 12 pt")
        << QByteArray("{\\rtf1\\pard\\plain x}") << "x" << 12.0 << "";
    QTest::newRow("style entries one after another in one group")
        << QByteArray("{\\rtf1{\\stylesheet \\fs18 Normal;\\s1\\fs36 Big;}\\pard\\s1 big}") << "big" << 18.0
        << "";
    // Word writes every style whole (\\spriority, \\sqformat... are its own).
    QTest::newRow("Word's style takes nothing from the style it is based on")
        << QByteArray("{\\rtf1{\\stylesheet{\\fs22\\i\\sqformat Normal;}"
                      "{\\s1\\b\\sbasedon0\\snext0\\spriority9 heading 1;}}\\pard\\plain\\s1 Head}")
        << "Head" << 12.0 << "b";
}

void TestRtfStyles::CharacterFormatsComeFromStyles()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, needle);
    QFETCH(qreal, points);
    QFETCH(QString, look);

    QTextDocument document;
    ReadRtf(rtf, &document);
    QVERIFY2(!document.find(needle).isNull(), qPrintable(document.toPlainText()));
    const QTextCharFormat format = FormatAt(document, needle);
    QCOMPARE(format.fontPointSize(), points);
    QCOMPARE(Look(format), look);
}

void TestRtfStyles::ParagraphFormatsComeFromStyles_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<qreal>("leftMargin");
    QTest::addColumn<qreal>("bottomMargin");
    QTest::addColumn<QColor>("shading");

    const QByteArray sheet = "{\\colortbl;\\red255\\green255\\blue0;}"
                             "{\\stylesheet{\\sa150 Normal;}{\\s1\\sbasedon0\\qc\\li720 Centred;}"
                             "{\\s2\\sbasedon1\\sa0 Tight;}{\\s3\\sbasedon0\\cbpat1 Shaded;}}";
    const QColor none;
    // A paragraph states its own spacing and indents, as LibreOffice reads
    // them: a style gives it the rest.
    QTest::newRow("\\pard gives Normal's paragraph, not its spacing")
        << "{\\rtf1" + sheet + "\\pard body}"
        << "body" << int(Qt::AlignLeft) << 0.0 << 0.0 << none;
    QTest::newRow("paragraph style's alignment, not its indent")
        << "{\\rtf1" + sheet + "\\pard\\s1 mid}"
        << "mid" << int(Qt::AlignHCenter) << 0.0 << 0.0 << none;
    QTest::newRow("the indent and space the paragraph states")
        << "{\\rtf1" + sheet + "\\pard\\s1\\li720\\sa150 mid}"
        << "mid" << int(Qt::AlignHCenter) << 48.0 << 10.0 << none;
    QTest::newRow("inherited alignment") << "{\\rtf1" + sheet + "\\pard\\s2 tight}"
                                         << "tight" << int(Qt::AlignHCenter) << 0.0 << 0.0 << none;
    QTest::newRow("the paragraph's own alignment wins") << "{\\rtf1" + sheet + "\\pard\\s1\\li0\\ql left}"
                                                        << "left" << int(Qt::AlignLeft) << 0.0 << 0.0 << none;
    // AbiWord writes \pard\ltrpar\qc\s28: what the paragraph states
    // before its style stays, as after it.
    QTest::newRow("alignment stated before the style")
        << "{\\rtf1" + sheet + "\\pard\\qr\\s1 right}"
        << "right" << int(Qt::AlignRight) << 0.0 << 0.0 << none;
    QTest::newRow("direction stated before the style")
        << "{\\rtf1" + sheet + "\\pard\\rtlpar\\s1\\qr right}"
        << "right" << int(Qt::AlignRight | Qt::AlignAbsolute) << 0.0 << 0.0 << none;
    QTest::newRow("a style's shading (\\cbpat)")
        << "{\\rtf1" + sheet + "\\pard\\s3 shaded}"
        << "shaded" << int(Qt::AlignLeft) << 0.0 << 0.0 << QColor(255, 255, 0);
    QTest::newRow("Word's heading has no space after, as it says")
        << QByteArray("{\\rtf1{\\stylesheet{\\ql\\sa200\\sqformat Normal;}"
                      "{\\s1\\ql\\sb480\\sbasedon0\\snext0\\slink15\\spriority9 heading 1;}}"
                      "\\pard\\plain\\s1\\ql\\sb480 Head\\par}")
        << "Head" << int(Qt::AlignLeft) << 0.0 << 0.0 << none;
}

void TestRtfStyles::ParagraphFormatsComeFromStyles()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, needle);
    QFETCH(int, alignment);
    QFETCH(qreal, leftMargin);
    QFETCH(qreal, bottomMargin);

    QTextDocument document;
    ReadRtf(rtf, &document);
    const QTextBlockFormat format = BlockFormatAt(document, needle);
    QCOMPARE(int(format.alignment() & Qt::AlignHorizontal_Mask), alignment);
    QCOMPARE(format.leftMargin(), leftMargin);
    QCOMPARE(format.bottomMargin(), bottomMargin);
    QFETCH(QColor, shading);
    QCOMPARE(format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color() : QColor(),
             shading);
}

void TestRtfStyles::StyleInTableCellKeepsItsCell()
{
    QTextDocument document;
    ReadRtf(WithSheet(
                "\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\s1 head\\cell\\pard\\intbl\\s0 body\\cell\\row"),
            &document);
    QTextTable *table = nullptr;
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(frame);
    QVERIFY(table);
    QCOMPARE(table->columns(), 2);
    QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text(), QString("head"));
    QCOMPARE(FormatAt(document, "head").fontPointSize(), 16.0);
    QCOMPARE(FormatAt(document, "body").fontPointSize(), 10.0);
}

void TestRtfStyles::FontNames_data()
{
    QTest::addColumn<QByteArray>("fontTable");
    QTest::addColumn<QString>("family");

    // Test machines have only the fonts installed; take one of them.
    const QString installed = QFontDatabase::families().value(0);
    QVERIFY(!installed.isEmpty());
    const QByteArray alternative = installed.toLatin1();

    QTest::newRow("central European")
        << QByteArray("{\\f0\\froman\\fcharset238 Times New Roman CE;}") << "Times New Roman";
    QTest::newRow("Cyrillic") << QByteArray("{\\f0\\fswiss\\fcharset204 Arial Cyr;}") << "Arial";
    QTest::newRow("Greek") << QByteArray("{\\f0\\fmodern\\fcharset161 Courier New Greek;}") << "Courier New";
    QTest::newRow("Baltic") << QByteArray("{\\f0\\fcharset186 Arial Baltic;}") << "Arial";
    QTest::newRow("Turkish") << QByteArray("{\\f0\\fcharset162 Arial Tur;}") << "Arial";
    QTest::newRow("Hebrew in brackets")
        << QByteArray("{\\f0\\fcharset177 Times New Roman (Hebrew);}") << "Times New Roman";
    QTest::newRow("a suffix alone is a name") << QByteArray("{\\f0 CE;}") << "CE";
    QTest::newRow("the alternative when the first is not installed")
        << "{\\f0\\fswiss{\\*\\falt " + alternative + "}Qzxv Unheard Sans;}" << installed;
    QTest::newRow("the first when it is installed")
        << "{\\f0\\fswiss{\\*\\falt Qzxv Unheard Sans}" + alternative + ";}" << installed;
    QTest::newRow("neither installed keeps the first")
        << QByteArray("{\\f0{\\*\\falt Qzxv Other}Qzxv First;}") << "Qzxv First";
    // (A known symbol font's text is drawn in an ordinary font, so the row
    // names one this reader has no mapping for.)
    QTest::newRow("symbol font's name is a name")
        << QByteArray("{\\f0\\ftech\\fcharset2 MT Extra;}") << "MT Extra";
    QTest::newRow("symbol font with a Latin-1 letter")
        << QByteArray("{\\f0\\fnil\\fcharset2 Wingdings \\'e9;}") << S(u"Wingdings \u00E9");
}

void TestRtfStyles::FontNames()
{
    QFETCH(QByteArray, fontTable);
    QFETCH(QString, family);

    QTextDocument document;
    ReadRtf("{\\rtf1\\ansi\\deff0{\\fonttbl" + fontTable + "}\\f0 text}", &document);
    // The text itself may be in a symbol font: look at its first character.
    QTextCursor cursor(&document);
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().fontFamilies().toStringList().value(0), family);
}

// Headings and body text of a file LibreOffice Writer saved, its formats
// given by paragraph styles.
void TestRtfStyles::WriterFile()
{
    QFile file(QFINDTESTDATA("data/rtf/libreoffice-lists.rtf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument document;
    ReadRtf(file.readAll(), &document);
    QCOMPARE(FormatAt(document, "Campaign").fontPointSize(), 24.0);
    QCOMPARE(Look(FormatAt(document, "Campaign")), QString("b"));
    QCOMPARE(FormatAt(document, "Loot").fontPointSize(), 18.0);
    QCOMPARE(Look(FormatAt(document, "Loot")), QString("b"));
    QCOMPARE(FormatAt(document, "party").fontPointSize(), 12.0);
    QCOMPARE(Look(FormatAt(document, "party")), QString());
    QCOMPARE(FormatAt(document, "party").fontFamilies().toStringList().value(0), QString("DejaVu Serif"));
    QCOMPARE(BlockFormatAt(document, "party").bottomMargin(), 283 / 15.0);
}

QTEST_MAIN(TestRtfStyles)
#include "tst_rtfstyles.moc"
