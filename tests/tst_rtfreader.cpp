#include "documentquery.h"
#include "notes/encoding/symbolfont.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/rtfreader.h"

#include "notes/rtf/reader/destinations/rtfnotes.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QtTest>

#include <memory>

namespace {

enum Style {
    Bold = 1,
    Italic = 2,
    Underline = 4,
    Strike = 8,
    Super = 16,
    Sub = 32,
};

void AppendTableText(QTextTable *table, QStringList &lines);

void AppendFrameText(QTextFrame *frame, QStringList &lines)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        QTextFrame *child = it.currentFrame();
        if (!child)
            lines << it.currentBlock().text();
        else if (auto *table = qobject_cast<QTextTable *>(child))
            AppendTableText(table, lines);
        else
            AppendFrameText(child, lines);
    }
}

// A row on one line, its cells apart by tabs; a cell's paragraphs, and the
// rows of a table nested in it, apart by line breaks.
void AppendTableText(QTextTable *table, QStringList &lines)
{
    for (int row = 0; row < table->rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columns(); ++column) {
            QStringList paragraphs;
            const QTextTableCell cell = table->cellAt(row, column);
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (auto *inner = qobject_cast<QTextTable *>(it.currentFrame()))
                    AppendTableText(inner, paragraphs);
                else if (!it.currentFrame())
                    paragraphs << it.currentBlock().text();
            }
            cells << paragraphs.join(QLatin1Char('\n'));
        }
        lines << cells.join(QLatin1Char('\t'));
    }
}

// The document's text as a reader sees it: paragraphs on lines of their own,
// a table row on one line with its cells apart by tabs.
QString DocumentText(QTextDocument &document)
{
    QStringList lines;
    AppendFrameText(document.rootFrame(), lines);
    return lines.join(QLatin1Char('\n'));
}

int StyleOf(const QTextCharFormat &format)
{
    int style = 0;
    if (format.fontWeight() >= QFont::Bold)
        style |= Bold;
    if (format.fontItalic())
        style |= Italic;
    if (format.underlineStyle() != QTextCharFormat::NoUnderline)
        style |= Underline;
    if (format.fontStrikeOut())
        style |= Strike;
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        style |= Super;
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        style |= Sub;
    return style;
}

QList<QTextImageFormat> Images(QTextDocument &document)
{
    QList<QTextImageFormat> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                images << format.toImageFormat();
        }
    }
    return images;
}

QTextTable *FirstTable(QTextDocument &document)
{
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    }
    return nullptr;
}

QByteArray EncodedImage(const char *format, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Hex the way word processors write it: 128 digits to a line.
QByteArray HexLines(const QByteArray &bytes)
{
    const QByteArray hex = bytes.toHex();
    QByteArray lines;
    for (qsizetype i = 0; i < hex.size(); i += 128)
        lines += hex.mid(i, 128) + "\r\n";
    return lines;
}

QByteArray Repeated(const QByteArray &piece, int times)
{
    QByteArray bytes;
    bytes.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        bytes += piece;
    return bytes;
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    void looksLikeRtf_data();
    void looksLikeRtf();
    void text_data();
    void text();
    void codePages_data();
    void codePages();
    void unicode_data();
    void unicode();
    void symbolFonts_data();
    void symbolFonts();
    void symbolTextDrawnInOrdinaryFonts();
    void installedFontsAsTheFontDatabaseSays();
    void notes_data();
    void notes();
    void noteMarkText_data();
    void noteMarkText();
    void characterFormat_data();
    void characterFormat();
    void fontClassOnlyWhereTheNameFindsNothing();
    void fontsPastTheFamiliesShownTakeTheDocumentsFont();
    void fontsPastTheBudgetShowAsTheNearestInUse();
    void readingStopsWhereTheCheckSays();
    void letterSpacing_data();
    void letterSpacing();
    void loneCharactersShowAsShaped_data();
    void loneCharactersShowAsShaped();
    void underlineStyle_data();
    void underlineStyle();
    void raisedText_data();
    void raisedText();
    void paragraphFormat_data();
    void paragraphFormat();
    void table_data();
    void table();
    void tableColumnWidths();
    void picture_data();
    void picture();
    void wordProcessorFile();
    void writerFiles_data();
    void writerFiles();
    void replacesWholeDocument();
    void pathological_data();
    void pathological();
    void brokenInputGivesExactly_data();
    void brokenInputGivesExactly();
};

void TestRtfReader::looksLikeRtf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("rtf header") << QByteArray("{\\rtf1\\ansi hello}") << true;
    QTest::newRow("bare header") << QByteArray("{\\rtf") << true;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("plain text note") << QByteArray("Gold: 40\r\n") << false;
    QTest::newRow("header after a space") << QByteArray(" {\\rtf1}") << false;
    QTest::newRow("upper case is not rtf") << QByteArray("{\\RTF1}") << false;
}

void TestRtfReader::looksLikeRtf()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, rtf);
    QCOMPARE(LooksLikeRtf(bytes), rtf);
}

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one paragraph") << QByteArray("{\\rtf1 Hello}") << "Hello";
    QTest::newRow("final \\par shows no empty last line") << QByteArray("{\\rtf1 a\\par b\\par}") << "a\nb";
    QTest::newRow("two \\par at the end keep one empty paragraph")
        << QByteArray("{\\rtf1 a\\par\\par}") << "a\n";
    QTest::newRow("empty paragraphs between text") << QByteArray("{\\rtf1 a\\par\\par\\par b}") << "a\n\n\nb";
    QTest::newRow("\\line is a line break inside the paragraph")
        << QByteArray("{\\rtf1 a\\line b}") << QString("a\u2028b");
    QTest::newRow("\\tab") << QByteArray("{\\rtf1 a\\tab b}") << "a\tb";
    QTest::newRow("a raw tab byte is a tab") << QByteArray("{\\rtf1 a\tb}") << "a\tb";
    QTest::newRow("the space after a control word is its delimiter")
        << QByteArray("{\\rtf1 \\b bold\\b0  text}") << "bold text";
    QTest::newRow("a digit parameter ends at a letter") << QByteArray("{\\rtf1 \\fs24x}") << "x";
    QTest::newRow("escaped braces and backslash") << QByteArray("{\\rtf1 \\{x\\}\\\\}") << "{x}\\";
    QTest::newRow("line breaks in the file are not text") << QByteArray("{\\rtf1 a\r\nb\rc\nd}") << "abcd";
    QTest::newRow("backslash before a line break is a paragraph") << QByteArray("{\\rtf1 a\\\nb}") << "a\nb";
    QTest::newRow("\\sect and \\page end paragraphs")
        << QByteArray("{\\rtf1 a\\sect b\\page c}") << "a\nb\nc";
    QTest::newRow("quotes, dashes and bullet")
        << QByteArray("{\\rtf1 \\lquote\\rquote\\ldblquote\\rdblquote\\emdash\\endash\\bullet}")
        << QString("\u2018\u2019\u201C\u201D\u2014\u2013\u2022");
    QTest::newRow("no-break space, soft hyphen, non-breaking hyphen")
        << QByteArray("{\\rtf1 a\\~b\\-c\\_d}") << QString("a\u00A0b\u00ADc\u2011d");
    QTest::newRow("typographic spaces")
        << QByteArray("{\\rtf1 \\emspace\\enspace\\qmspace}") << QString("\u2003\u2002\u2005");
    QTest::newRow("font and colour tables are not text")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red1\\green2\\blue3;}x}") << "x";
    QTest::newRow("stylesheet, info, header and footer are skipped")
        << QByteArray("{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}"
                      "{\\header H}{\\footerr F}{\\headerl L}body}")
        << "body";
    QTest::newRow("generator, themedata, datastore, list tables are skipped")
        << QByteArray("{\\rtf1{\\*\\generator Writer 1.0;}{\\*\\themedata 504b03}"
                      "{\\*\\datastore 0102}{\\*\\listtable{\\list{\\listlevel{\\leveltext "
                      "\\'01\\'95;}}}}{\\*\\listoverridetable{\\listoverride\\ls1}}"
                      "{\\*\\xmlnstbl{\\xmlns1 http://x}}text}")
        << "text";
    QTest::newRow("unknown starred destination is skipped")
        << QByteArray("{\\rtf1 a{\\*\\unheardof b{c}d}e}") << "ae";
    QTest::newRow("starred known formatting word skips its group too")
        << QByteArray("{\\rtf1 a{\\*\\b b}c}") << "ac";
    QTest::newRow("unknown plain control word is ignored, its text kept")
        << QByteArray("{\\rtf1 a{\\unheardof b}c}") << "abc";
    QTest::newRow("field shows its result, not its instruction")
        << QByteArray("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}"
                      "{\\fldrslt the site}} now}")
        << "see the site now";
    QTest::newRow("list text carries the bullet")
        << QByteArray("{\\rtf1{\\listtext\\'95\\tab}item\\par}") << QString("\u2022\titem");
    QTest::newRow("old numbering shows \\pntext, skips \\pn")
        << QByteArray("{\\rtf1{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}"
                      "{\\pntxtb (}}item}")
        << "1.\titem";
    QTest::newRow("hidden text is left out") << QByteArray("{\\rtf1 a{\\v hidden}b\\v c\\v0 d}") << "abd";
    QTest::newRow("\\bin payload is not text") << QByteArray("{\\rtf1 a\\bin3 {}\\b}") << "ab";
    QTest::newRow("object data skipped, result kept")
        << QByteArray("{\\rtf1 {\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}"
                      "{\\result shown}}}")
        << "shown";
    QTest::newRow("footnote text follows the body")
        << QByteArray("{\\rtf1 a{\\footnote note}b}") << "ab\nnote";
    QTest::newRow("\\upr shows its Unicode alternative")
        << QByteArray("{\\rtf1 {\\upr{ansi}{\\*\\ud{\\u955?}}}}") << QString("\u03BB");
    QTest::newRow("what follows the document's group is not text") << QByteArray("{\\rtf1 a}b{c}") << "a";
    QTest::newRow("a stray '}' before the document is ignored") << QByteArray("}{\\rtf1 a}") << "a";
    QTest::newRow("missing closing braces are closed at the end")
        << QByteArray("{\\rtf1 {\\b a{\\i b") << "ab";
    QTest::newRow("NUL and control bytes are dropped")
        << QByteArray("{\\rtf1 a\0b\x01\x7f}", 13) << QString("ab\x7f");
    QTest::newRow("symbols of index and formula entries are ignored")
        << QByteArray("{\\rtf1 a\\:b\\|c}") << "abc";
    QTest::newRow("\\column breaks the line like \\page")
        << QByteArray("{\\rtf1 one.\\column two.}") << "one.\ntwo.";
    QTest::newRow("text after a skipped destination 2,714 groups deep") << "{\\rtf1 " + QByteArray(2714, '{')
            + "{\\*\\htmltag64 <td>}kept" + QByteArray(2714, '}') + " after}"
                                                                        << "kept after";
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument document;
    ReadRtf(rtf, &document);
    QCOMPARE(DocumentText(document), expected);
}

void TestRtfReader::codePages_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Windows-1252 by default")
        << QByteArray("{\\rtf1\\ansi caf\\'e9 \\'80\\'93x\\'94}") << QString("café €“x”");
    QTest::newRow("\\ansicpg1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
                                   << QString("Привет");
    QTest::newRow("font charset 204 inside a Western document")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
                      "\\f1\\'c0\\f0\\'c0}")
        << QString("АÀ");
    QTest::newRow("charset 0 is Windows-1252 whatever \\ansicpg says")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0\\'c0}")
        << QString("À");
    QTest::newRow("charset 0 in a Shift-JIS document: \\'85 is an ellipsis")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset0 Century;}{\\f1\\fcharset128 "
                      "MS Mincho;}}\\f0\\'85\\f1\\'93\\'fa}")
        << QString("…日");
    QTest::newRow("charset 1 is the document's code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 Arial;}}\\f0\\'c0}")
        << QString("А");
    QTest::newRow("\\cpg before the charset still wins")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\cpg1253\\fcharset0 A;}}\\f0\\'e1}") << QString("α");
    QTest::newRow("Mac charset 77 in a Windows document")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset77 Helvetica;}}\\f0\\'8e}") << QString("é");
    QTest::newRow("Shift_JIS lead and trail in two escapes")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0\\'82\\'a0\\'82\\'a2}")
        << QString("あい");
    QTest::newRow("Shift_JIS escaped lead with a raw trail byte")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0\\'83A}") << QString("ア");
    QTest::newRow("Shift_JIS through \\ansicpg932")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}") << QString("日本");
    QTest::newRow("GBK") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0\\'c4\\'e3"
                                       "\\'ba\\'c3}")
                         << QString("你好");
    QTest::newRow("Big5") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset136 MingLiU;}}\\f0\\'a4\\'a4}")
                          << QString("中");
    QTest::newRow("Korean") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset129 Gulim;}}\\f0\\'c7\\'d1}")
                            << QString("한");
    QTest::newRow("Greek") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset161 A;}}\\f0\\'e1\\'e2}")
                           << QString("αβ");
    QTest::newRow("Turkish") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset162 A;}}\\f0\\'fd}")
                             << QString("ı");
    QTest::newRow("Hebrew") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset177 A;}}\\f0\\'e0}")
                            << QString("א");
    QTest::newRow("Arabic") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset178 A;}}\\f0\\'c7}")
                            << QString("ا");
    QTest::newRow("Baltic") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset186 A;}}\\f0\\'e0}")
                            << QString("ą");
    QTest::newRow("Thai") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset222 A;}}\\f0\\'a1}") << QString("ก");
    QTest::newRow("Central European") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset238 A;}}\\f0"
                                                    "\\'b9\\'9e}")
                                      << QString("ąž");
    QTest::newRow("\\cpg overrides the charset")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset0\\cpg1253 A;}}\\f0\\'e1}") << QString("α");
    QTest::newRow("Symbol font letters are Greek, b7 is the bullet")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fcharset2 Symbol;}}"
                      "{\\f1 a\\'b7}\\'b7}")
        << QString("α•·");
    QTest::newRow("\\mac") << QByteArray("{\\rtf1\\mac \\'8e}") << QString("é");
    QTest::newRow("Mac Japanese as TextEdit writes it")
        << QByteArray("{\\rtf1\\ansi\\ansicpg10001 \\'82\\'b1\\'82\\'f1}") << QString("こん");
    QTest::newRow("Mac Traditional Chinese")
        << QByteArray("{\\rtf1\\ansi\\ansicpg10002 \\'a4\\'a4}") << QString("中");
    QTest::newRow("Mac Korean") << QByteArray("{\\rtf1\\ansi\\ansicpg10003 \\'c7\\'d1}") << QString("한");
    QTest::newRow("Mac Simplified Chinese")
        << QByteArray("{\\rtf1\\ansi\\ansicpg10008 \\'c4\\'e3}") << QString("你");
    QTest::newRow("Mac Greek") << QByteArray("{\\rtf1\\ansi\\ansicpg10006 \\'e1}") << QString("α");
    QTest::newRow("Mac Cyrillic") << QByteArray("{\\rtf1\\ansi\\ansicpg10007 \\'80}") << QString("А");
    QTest::newRow("Mac Central European")
        << QByteArray("{\\rtf1\\ansi\\ansicpg10029 \\'87\\'8a}") << QString("áä");
    QTest::newRow("Mac Turkish") << QByteArray("{\\rtf1\\ansi\\ansicpg10081 \\'da\\'dd}") << QString("Ğı");
    QTest::newRow("Mac Hebrew letters") << QByteArray("{\\rtf1\\ansi\\ansicpg10005 \\'e0}") << QString("א");
    QTest::newRow("Mac Icelandic reads as Mac Roman")
        << QByteArray("{\\rtf1\\ansi\\ansicpg10079 \\'8e}") << QString("é");
    QTest::newRow("\\pc is code page 437") << QByteArray("{\\rtf1\\pc \\'9b}") << QString("¢");
    QTest::newRow("\\pca is code page 850") << QByteArray("{\\rtf1\\pca \\'9b}") << QString("ø");
    QTest::newRow("unknown code page reads as Western")
        << QByteArray("{\\rtf1\\ansicpg99999 \\'e9}") << QString("é");
    QTest::newRow("font switch inside a run decodes each part in its code page")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset161 G;}{\\f1\\fcharset204 C;}}"
                      "\\f0\\'e1\\f1\\'e1\\f0\\'e1}")
        << QString("αбα");
}

void TestRtfReader::codePages()
{
    text();
}

void TestRtfReader::unicode_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("\\u skips one fallback character") << QByteArray("{\\rtf1 \\u8364?x}") << QString("€x");
    QTest::newRow("\\uc2 skips two fallback bytes")
        << QByteArray("{\\rtf1\\uc2 \\u8364\\'80\\'80x}") << QString("€x");
    QTest::newRow("\\uc0 skips nothing") << QByteArray("{\\rtf1\\uc0 \\u8364 x}") << QString("€x");
    QTest::newRow("fallback bytes in a text run: only the first is skipped")
        << QByteArray("{\\rtf1 \\u233 eb}") << QString("éb");
    QTest::newRow("a control word counts as one fallback character")
        << QByteArray("{\\rtf1\\uc2 \\u8364\\'80\\tab x}") << QString("€x");
    QTest::newRow("negative \\u is above 32767") << QByteArray("{\\rtf1 \\u-200?}") << QString("\uFF38");
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QString::fromUtf8("😀");
    QTest::newRow("lone high surrogate becomes a replacement character")
        << QByteArray("{\\rtf1 \\u-10179?x}") << QString("\uFFFDx");
    QTest::newRow("lone low surrogate becomes a replacement character")
        << QByteArray("{\\rtf1 x\\u-8704?}") << QString("x\uFFFD");
    QTest::newRow("\\uc is restored when its group ends")
        << QByteArray("{\\rtf1 {\\uc2 \\u8364??}\\u8364?x}") << QString("€€x");
    QTest::newRow("fallback skipping stops at a group boundary")
        << QByteArray("{\\rtf1\\uc3 \\u8364?{b}}") << QString("€b");
    QTest::newRow("Unicode in a double-byte document with \\uc2")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932\\uc2 \\u26085\\'93\\'fa\\u26412\\'96\\'7b}")
        << QString("日本");
    QTest::newRow("out of range \\u is a replacement character")
        << QByteArray("{\\rtf1 \\u70000?}") << QString("\uFFFD");
}

void TestRtfReader::unicode()
{
    text();
}

void TestRtfReader::symbolFonts_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    const QByteArray fonts = "{\\fonttbl{\\f0\\froman Times;}{\\f1\\ftech\\fcharset2 Symbol;}"
                             "{\\f2\\fnil\\fcharset2 Wingdings;}{\\f3\\fnil\\fcharset2 Webdings;}"
                             "{\\f4\\fnil\\fcharset2 Marlett;}{\\f5\\fnil Wingdings;}"
                             "{\\f6\\fnil\\fcharset2 DejaVu Sans;}{\\f7\\fnil\\fcharset2\\fprq2 OpenSymbol;}"
                             "{\\f8\\fnil\\fcharset2 StarSymbol;}}";
    QTest::newRow("Symbol: Greek, arrows and mathematical signs")
        << "{\\rtf1" + fonts + "\\f1 pD\\'ae\\'db\\'b3\\'e5\\'d6\\'a5\\'fe}" << QString("πΔ→⇔≥∑√∞⎭");
    QTest::newRow("Wingdings: check mark, bullets, faces, circled digits") << "{\\rtf1" + fonts
            + "\\f2\\'fc\\'9f\\'a7J\\'4c\\'81\\'fe}" << QString("✔•▪☺☹①") + QString::fromUcs4(U"\U0001F5F9");
    QTest::newRow("Wingdings outside the basic plane")
        << "{\\rtf1" + fonts + "\\f2 K}" << QString::fromUcs4(U"\U0001F610");
    QTest::newRow("Webdings") << "{\\rtf1" + fonts + "\\f3 a4}" << QString("✔⏵");
    QTest::newRow("a font named Wingdings without the symbol charset")
        << "{\\rtf1" + fonts + "\\f5 J}" << QString("☺");
    QTest::newRow("codes written as private use characters")
        << "{\\rtf1" + fonts + "\\f1\\u-3999?\\u-3913?\\f2\\u-3844?}" << QString("α•✔");
    QTest::newRow("private use characters in an ordinary font are Windows-1252's")
        << "{\\rtf1" + fonts + "\\f0\\u-3999?\\u61589?\\f9\\u61589?}" << QString("a••");
    // LibreOffice names a font its font table lacks in the level, and
    // writes the label after \plain.
    const QByteArray list
        = "{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u61589 ?;}"
          "{\\levelnumbers;}\\f9}{\\listlevel\\levelnfc23{\\leveltext\\'01\\u61607 ?;}"
          "{\\levelnumbers;}\\f2}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}";
    QTest::newRow("LibreOffice's bullet in a label, its level's font unknown") << "{\\rtf1" + fonts + list
            + "{\\listtext\\pard\\plain \\u61589 ?\\tab}\\ls1\\ilvl0 item}" << QString("•\titem");
    QTest::newRow("a label's codes in the symbol font of its level")
        << "{\\rtf1" + fonts + list + "{\\listtext\\pard\\plain \\u61607 ?\\tab}\\ls1\\ilvl1 item}"
        << QString("▪\titem");
    QTest::newRow("a symbol font installed here keeps its codes in the private use area")
        << "{\\rtf1" + fonts + "\\f6 a}" << QString("\uF061");
    QTest::newRow("a symbol font with no table and none installed reads as the code page")
        << "{\\rtf1\\ansi\\ansicpg1252" + fonts + "\\f4 a\\'95\\'e9}" << QString("a•é");
    // LibreOffice writes OpenSymbol's bullets in the Windows code page.
    QTest::newRow("OpenSymbol: LibreOffice's default bullet")
        << "{\\rtf1" + fonts + "{\\listtext\\f7\\'95\\tab}item}" << QString("•\titem");
    QTest::newRow("OpenSymbol: its other bullets, dashes and signs")
        << "{\\rtf1" + fonts + "\\f7\\'96\\'97\\'b7\\'bb\\'a7\\'86\\'99 o}" << QString("–—·»§†™ o");
    QTest::newRow("OpenSymbol: codes written as private use characters")
        << "{\\rtf1" + fonts + "\\f7\\u-3947?}" << QString("•");
    QTest::newRow("StarSymbol, its older name") << "{\\rtf1" + fonts + "\\f8\\'95}" << QString("•");
    QTest::newRow("symbol text in a list label")
        << "{\\rtf1" + fonts + "{\\listtext\\f1\\'b7\\tab}item}" << QString("•\titem");
    QTest::newRow("SYMBOL field with an empty result shows its character")
        << "{\\rtf1" + fonts + "a{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt }}b}"
        << QString("a•b");
    QTest::newRow("SYMBOL field with a result shows the result alone")
        << "{\\rtf1" + fonts + "a{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt\\f1\\'b7}}b}"
        << QString("a•b");
    QTest::newRow("SYMBOL field in a font not in the table")
        << "{\\rtf1" + fonts + "{\\field{\\*\\fldinst SYMBOL 0xFC \\\\f Wingdings}{\\fldrslt}}}"
        << QString("✔");
    QTest::newRow("SYMBOL field in the text's own font")
        << "{\\rtf1" + fonts + "{\\field{\\*\\fldinst SYMBOL 169}}}" << QString("©");
    QTest::newRow("SYMBOL field with a Unicode code")
        << "{\\rtf1" + fonts + "{\\field{\\*\\fldinst SYMBOL 8364 \\\\u}{\\fldrslt }}}" << QString("€");
    QTest::newRow("other fields with an empty result show nothing")
        << "{\\rtf1" + fonts + "a{\\field{\\*\\fldinst PAGE}{\\fldrslt }}b}" << QString("ab");
}

void TestRtfReader::symbolFonts()
{
    text();
}

// Symbol's own glyphs sit at its byte codes, not at the characters the text
// now holds: the mapped text must not ask for the symbol font.
// Whether a font is installed decides how a symbol font's bytes read; the
// answer, kept for speed, is the font database's own.
void TestRtfReader::installedFontsAsTheFontDatabaseSays()
{
    QStringList names = QFontDatabase::families();
    names << QStringLiteral("dejavu sans") << QStringLiteral("Kestrum Nonesuch") << QString();
    for (const QString &name : std::as_const(names))
        QVERIFY2(IsFontInstalled(name) == QFontDatabase::hasFamily(name), qPrintable(name));
}

void TestRtfReader::symbolTextDrawnInOrdinaryFonts()
{
    QTextDocument document;
    ReadRtf("{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}{\\f4\\fnil\\fcharset2 Marlett;}}\\f1 a\\f4 b}",
            &document);
    QVERIFY(!FormatAt(document, QStringLiteral("\u03B1")).fontFamilies().toStringList().contains("Symbol"));
    QCOMPARE(FormatAt(document, QStringLiteral("b")).fontFamilies().toStringList(), QStringList {"Marlett"});
}

void TestRtfReader::notes_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("\\chftn is the note's number; the note's text follows the body")
        << QByteArray("{\\rtf1 Dusk{\\super\\chftn}{\\*\\footnote\\pard{\\super\\chftn} A note.\\par} fell.}")
        << "Dusk1 fell.\n1 A note.";
    QTest::newRow("footnotes and endnotes are counted apart, endnotes in small roman")
        << QByteArray("{\\rtf1 a{\\chftn}{\\footnote x}b{\\chftn}{\\footnote\\ftnalt y}c{\\chftn}"
                      "{\\footnote z}d{\\chftn}{\\*\\footnote\\ftnalt w}e}")
        << "a1bic2diie\n1 x\n2 z\ni y\nii w";
    QTest::newRow("\\ftnalt later in the note")
        << QByteArray("{\\rtf1 a{\\chftn}{\\*\\footnote\\pard\\plain\\ftnalt y}b}") << "aib\ni y";
    QTest::newRow("the document's styles and first numbers")
        << QByteArray("{\\rtf1\\ftnnalc\\ftnstart3\\aftnnruc\\aftnstart4 a{\\chftn}{\\footnote x}b{\\chftn}"
                      "{\\footnote\\ftnalt y}c{\\chftn}{\\footnote x}}")
        << "acbIVcd\nc x\nd x\nIV y";
    QTest::newRow("Chicago marks") << "{\\rtf1\\ftnnchi" + Repeated("{\\chftn}{\\footnote x}", 5) + "}"
                                   << QString("*†‡§**\n* x\n† x\n‡ x\n§ x\n** x");
    QTest::newRow("endnotes in Arabic")
        << QByteArray("{\\rtf1\\aftnnar{\\chftn}{\\footnote\\ftnalt x}}") << "1\n1 x";
    QTest::newRow("a mark with no note after it counts as a footnote's")
        << QByteArray("{\\rtf1 a{\\chftn} b{\\chftn}{\\footnote x}}") << "a1 b2\n2 x";
    QTest::newRow("a note with a mark of its own takes no number")
        << QByteArray("{\\rtf1 a*{\\footnote * x}b{\\chftn}{\\footnote y}}") << "a*b1\n* x\n1 y";
    QTest::newRow("hidden mark") << QByteArray("{\\rtf1 a{\\v\\chftn}{\\footnote x}b}") << "ab\nx";
    QTest::newRow("a table in a footnote shows after the body")
        << QByteArray("{\\rtf1 a{\\chftn}{\\footnote\\trowd\\cellx100\\intbl x\\cell\\row}b}")
        << "a1b\n1 x\n";
    QTest::newRow("a note of two paragraphs, and a note the file leaves open") << QByteArray(
        "{\\rtf1 a{\\chftn}{\\footnote\\pard\\plain{\\super\\chftn}\\tab One.\\par Two.}b\\par c"
        "{\\chftn}{\\footnote{\\b Open") << "a1b\nc2\n1\tOne.\nTwo.\n2 Open";
    QTest::newRow("a note inside a note is left out")
        << QByteArray("{\\rtf1 a{\\chftn}{\\footnote x{\\footnote y}z}}") << "a1\n1 xz";
}

void TestRtfReader::notes()
{
    text();
}

void TestRtfReader::noteMarkText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("text");
    QTest::newRow("Arabic") << 12 << int(RtfNoteStyle::Arabic) << "12";
    QTest::newRow("letters past z double") << 28 << int(RtfNoteStyle::AlphaLower) << "bb";
    QTest::newRow("capital letters") << 3 << int(RtfNoteStyle::AlphaUpper) << "C";
    QTest::newRow("small roman") << 1994 << int(RtfNoteStyle::RomanLower) << "mcmxciv";
    QTest::newRow("capital roman") << 49 << int(RtfNoteStyle::RomanUpper) << "XLIX";
    QTest::newRow("Chicago signs double after four") << 6 << int(RtfNoteStyle::Chicago) << QString("††");
    QTest::newRow("circled") << 3 << int(RtfNoteStyle::Circled) << QString("③");
    QTest::newRow("circled past twenty is Arabic") << 21 << int(RtfNoteStyle::Circled) << "21";
    QTest::newRow("full width") << 12 << int(RtfNoteStyle::FullWidth) << QString("１２");
    QTest::newRow("CJK eleven") << 11 << int(RtfNoteStyle::CjkNumerals) << QString("十一");
    QTest::newRow("CJK 2,345") << 2345 << int(RtfNoteStyle::CjkNumerals) << QString("二千三百四十五");
    QTest::newRow("CJK 105") << 105 << int(RtfNoteStyle::CjkNumerals) << QString("百五");
    QTest::newRow("Ganada starts again after 14") << 15 << int(RtfNoteStyle::Ganada) << QString("가");
    QTest::newRow("sexagenary 11") << 11 << int(RtfNoteStyle::SexagenaryCycle) << QString("甲戌");
    QTest::newRow("zero") << 0 << int(RtfNoteStyle::RomanLower) << "0";
    // A mark never grows with the number of notes (a Roman numeral would
    // grow a letter per thousand).
    QTest::newRow("roman past 3,999 is Arabic") << 300000 << int(RtfNoteStyle::RomanLower) << "300000";
    QTest::newRow("roman 3,999") << 3999 << int(RtfNoteStyle::RomanUpper) << "MMMCMXCIX";
    QTest::newRow("letters past thirty are Arabic") << 781 << int(RtfNoteStyle::AlphaLower) << "781";
    QTest::newRow("Chicago stops at eight signs")
        << 100000 << int(RtfNoteStyle::Chicago) << QString(8, QChar(0x00A7));
}

void TestRtfReader::noteMarkText()
{
    QFETCH(int, number);
    QFETCH(int, style);
    QTEST(RtfNoteMarkText(number, RtfNoteStyle(style)), "text");
}

void TestRtfReader::characterFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");

    const QByteArray tables = "{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
                              "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    const QColor none;
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);

    QTest::newRow("bold run") << "{\\rtf1" + tables + " a{\\b bold}c}"
                              << "bold" << int(Bold) << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("bold ends with its group") << "{\\rtf1" + tables + " a{\\b bold}c}"
                                              << "c" << 0 << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("\\b0 turns bold off") << "{\\rtf1" + tables + "\\b x\\b0 y}"
                                         << "y" << 0 << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("italic, underline and strike")
        << "{\\rtf1" + tables + "\\i\\ul\\strike x}"
        << "x" << int(Italic | Underline | Strike) << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("\\ulnone ends underline") << "{\\rtf1" + tables + "\\ul a\\ulnone b}"
                                             << "b" << 0 << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("\\ul0 ends underline") << "{\\rtf1" + tables + "\\ul a\\ul0 b}"
                                          << "b" << 0 << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("\\striked is struck through")
        << "{\\rtf1" + tables + "\\striked1 x}"
        << "x" << int(Strike) << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("\\plain resets everything") << "{\\rtf1" + tables + "\\f1\\fs40\\b\\i\\cf1 x\\plain y}"
                                               << "y" << 0 << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("font from the table") << "{\\rtf1" + tables + "\\f1 x}"
                                         << "x" << 0 << "Arial" << 12.0 << none << none;
    QTest::newRow("\\deff picks the default font") << "{\\rtf1\\deff1" + tables + " x}"
                                                   << "x" << 0 << "Arial" << 12.0 << none << none;
    QTest::newRow("\\fs is in half points") << "{\\rtf1" + tables + "\\fs21 x}"
                                            << "x" << 0 << "Times New Roman" << 10.5 << none << none;
    QTest::newRow("\\cf colour") << "{\\rtf1" + tables + "\\cf2 x}"
                                 << "x" << 0 << "Times New Roman" << 12.0 << blue << none;
    QTest::newRow("\\cf0 is the automatic colour") << "{\\rtf1" + tables + "\\cf1 a\\cf0 x}"
                                                   << "x" << 0 << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("\\cb background") << "{\\rtf1" + tables + "\\cb1 x}"
                                     << "x" << 0 << "Times New Roman" << 12.0 << none << red;
    QTest::newRow("\\highlight background") << "{\\rtf1" + tables + "\\highlight2 x}"
                                            << "x" << 0 << "Times New Roman" << 12.0 << none << blue;
    QTest::newRow("colours over a font, a size and a style, after the same run uncoloured")
        << "{\\rtf1" + tables + "\\f1\\fs40\\b a\\cf2\\cb1 x}"
        << "x" << int(Bold) << "Arial" << 20.0 << blue << red;
    QTest::newRow("colour index past the table is automatic")
        << "{\\rtf1" + tables + "\\cf99 x}"
        << "x" << 0 << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("superscript") << "{\\rtf1" + tables + "a\\super 2}"
                                 << "2" << int(Super) << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("subscript") << "{\\rtf1" + tables + "H\\sub 2}"
                               << "2" << int(Sub) << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("\\nosupersub ends it") << "{\\rtf1" + tables + "\\super a\\nosupersub b}"
                                          << "b" << 0 << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("font name decoded in its own code page")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}"
                      "\\f0 x}")
        << "x" << 0 << QString("ＭＳ 明朝") << 12.0 << none << none;
    QTest::newRow("font table without groups")
        << QByteArray("{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\fmodern Courier;}\\f1 x}") << "x" << 0
        << "Courier" << 12.0 << none << none;
    QTest::newRow("font entry with panose and alternative name")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\froman{\\*\\panose 02020603050405020304}Times New "
                      "Roman{\\*\\falt Times};}}\\f0 x}")
        << "x" << 0 << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("a symbol font's name is spelt in letters")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\ftech\\fcharset2 MT Extra;}}\\f0 a}") << QString("a") << 0
        << "MT Extra" << 12.0 << none << none;
    QTest::newRow("bold ends with its group 3,000 groups deep")
        << "{\\rtf1" + tables + QByteArray(3000, '{') + "{\\b a}c" + QByteArray(3000, '}') + "}"
        << "c" << 0 << "Times New Roman" << 12.0 << none << none;
    QTest::newRow("a footnote mark keeps its format")
        << "{\\rtf1" + tables + "Dusk{\\super\\chftn}{\\*\\footnote\\pard{\\super\\chftn} A note.}}"
        << "1" << int(Super) << "Times New Roman" << 12.0 << none << none;
}

void TestRtfReader::characterFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, needle);
    QTextDocument document;
    ReadRtf(rtf, &document);
    const QTextCharFormat format = FormatAt(document, needle);
    QVERIFY2(!document.find(needle).isNull(), qPrintable(DocumentText(document)));
    QTEST(StyleOf(format), "style");
    QTEST(format.fontFamilies().toStringList().value(0), "family");
    QTEST(format.fontPointSize(), "pointSize");
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush), foreground.isValid());
    if (foreground.isValid())
        QCOMPARE(format.foreground().color(), foreground);
    QCOMPARE(format.hasProperty(QTextFormat::BackgroundBrush), background.isValid());
    if (background.isValid())
        QCOMPARE(format.background().color(), background);
}

// Where the system knows a substitute for a font's name (fontconfig's
// metric-compatible ones: Nimbus Roman for Times New Roman), that is what
// shows, not a generic font of the class the file names; the class decides
// only for a name the system knows nothing of.
void TestRtfReader::fontClassOnlyWhereTheNameFindsNothing()
{
    QTextDocument document;
    ReadRtf("{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\froman Kestrum Nonesuch Serif;}"
            "{\\f2\\fswiss DejaVu Serif Kestrum Edition;}}"
            "\\f0 named\\f1  unknown\\f2  variant}",
            &document);
    // A variant the system lacks shows in the family of its first words,
    // not by its class.
    const QFont variant = FormatAt(document, QStringLiteral("variant")).font();
    QCOMPARE(QFontInfo(variant).family(), QStringLiteral("DejaVu Serif"));
    const QFont named = FormatAt(document, QStringLiteral("named")).font();
    QCOMPARE(QFontInfo(named).family(), QFontInfo(QFont(QStringLiteral("Times New Roman"))).family());
    QFont serif(QStringLiteral("Kestrum Nonesuch Serif"));
    serif.setStyleHint(QFont::Serif);
    const QFont unknown = FormatAt(document, QStringLiteral("unknown")).font();
    QCOMPARE(QFontInfo(unknown).family(), QFontInfo(serif).family());
}

// Qt walks every font engine it holds as its cache grows: a table of 16,384
// families each used once took ten seconds. Past 256 distinct families, a
// font shows in the document's font; fonts of a family already given keep it.
void TestRtfReader::fontsPastTheFamiliesShownTakeTheDocumentsFont()
{
    QByteArray table = "{\\fonttbl";
    QByteArray body;
    for (int k = 0; k < 300; ++k) {
        table += "{\\f" + QByteArray::number(k) + " Family " + QByteArray::number(k) + ";}";
        body += "\\f" + QByteArray::number(k) + " w" + QByteArray::number(k) + " ";
    }
    table += "{\\f300 Family 1;}}";
    QTextDocument document;
    ReadRtf("{\\rtf1" + table + body + "\\f300 again}", &document);
    QCOMPARE(FormatAt(document, QStringLiteral("w0")).fontFamilies().toStringList(),
             QStringList {QStringLiteral("Family 0")});
    QCOMPARE(FormatAt(document, QStringLiteral("w255")).fontFamilies().toStringList(),
             QStringList {QStringLiteral("Family 255")});
    QVERIFY(!FormatAt(document, QStringLiteral("w256")).hasProperty(QTextFormat::FontFamilies));
    QCOMPARE(FormatAt(document, QStringLiteral("again")).fontFamilies().toStringList(),
             QStringList {QStringLiteral("Family 1")});
}

// Each distinct font of a document costs Qt a font engine, and their cost
// grows with the square of their number: past a budget a font shows as the
// nearest one the document already uses.
void TestRtfReader::fontsPastTheBudgetShowAsTheNearestInUse()
{
    // One style of one family at every other size, up to the budget.
    QByteArray body = "\\f0\\fs8 first ";
    for (qsizetype k = 1; k < RtfLimit::kMaxFontFaces; ++k)
        body
            += "\\fs" + QByteArray::number(8 + 2 * k) + (k + 1 == RtfLimit::kMaxFontFaces ? " last " : " x ");
    const int largest = 8 + 2 * int(RtfLimit::kMaxFontFaces - 1);
    body += "\\fs3000 big \\fs33 between \\fs8 again \\b\\fs40 bold \\b0\\f1 other ";
    QTextDocument document;
    ReadRtf("{\\rtf1{\\fonttbl{\\f0 Family A;}{\\f1 Family B;}}" + body + "}", &document);

    QSet<QString> fonts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QFont font = it.fragment().charFormat().font();
            fonts.insert(QStringLiteral("%1/%2/%3/%4")
                             .arg(font.families().join(u','))
                             .arg(font.pointSizeF())
                             .arg(font.weight())
                             .arg(font.italic()));
        }
    }
    QCOMPARE(fonts.size(), RtfLimit::kMaxFontFaces);

    const auto shown = [&document](const char *word) {
        const QTextCharFormat format = FormatAt(document, QString::fromLatin1(word));
        return QStringLiteral("%1 %2%3")
            .arg(format.fontFamilies().toStringList().join(u','))
            .arg(format.fontPointSize())
            .arg(format.fontWeight() == QFont::Bold ? QStringLiteral(" bold") : QString());
    };
    QCOMPARE(shown("first"), QStringLiteral("Family A 4"));
    QCOMPARE(shown("last"), QStringLiteral("Family A %1").arg(largest / 2));
    QCOMPARE(shown("big"), QStringLiteral("Family A %1").arg(largest / 2)); // the nearest size in use
    QCOMPARE(shown("between"), QStringLiteral("Family A 16")); // of two as near, the smaller
    QCOMPARE(shown("again"), QStringLiteral("Family A 4"));
    QCOMPARE(shown("bold"), QStringLiteral("Family A 20")); // the family's style in use
    QCOMPARE(shown("other"), QStringLiteral("Family A 20")); // the document's first font
}

// A note too tall to show is refused as soon as its paragraphs say so: the
// check sees each paragraph outside tables as it is finished, each table
// once built (whole: its height is its rows'), and the last paragraph, which
// no paragraph mark ends; reading stops where it says.
void TestRtfReader::readingStopsWhereTheCheckSays()
{
    QTextDocument document;
    QStringList seen;
    const RtfParagraphCheck check {[&seen](const QTextBlock &paragraph) {
                                       seen << paragraph.text();
                                       return paragraph.text() != QLatin1String("b");
                                   },
                                   [&seen](const QTextTable &table) {
                                       seen << QStringLiteral("table of %1").arg(table.rows());
                                       return true;
                                   }};
    const bool whole = ReadRtf("{\\rtf1 a\\par\\trowd\\cellx1000\\pard\\intbl cell\\cell\\row\\intbl "
                               "two\\cell\\row\\pard b\\par third\\par d\\par}",
                               &document, check);
    QVERIFY(!whole);
    QCOMPARE(seen, (QStringList {QStringLiteral("a"), QStringLiteral("table of 2"), QStringLiteral("b")}));
    QVERIFY(!document.toPlainText().contains(QLatin1String("third")));
    seen.clear();
    QVERIFY(ReadRtf("{\\rtf1 a\\par last}", &document, check));
    QCOMPARE(seen, (QStringList {QStringLiteral("a"), QStringLiteral("last")}));
}

void TestRtfReader::letterSpacing_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<qreal>("pixels"); // added after each character of "b"; 0: none
    const QByteArray styles = "{\\stylesheet{\\s0 Normal;}{\\*\\cs10\\expndtw60 Wide;}}";
    QTest::newRow("none") << QByteArray("{\\rtf1 a b c}") << 0.0;
    QTest::newRow("\\expnd in quarter points") << QByteArray("{\\rtf1 a {\\expnd4 b} c}") << 20 / 15.0;
    QTest::newRow("\\expndtw in twips") << QByteArray("{\\rtf1 a {\\expndtw30 b} c}") << 2.0;
    QTest::newRow("condensed") << QByteArray("{\\rtf1 a {\\expndtw-15 b} c}") << -1.0;
    QTest::newRow("from a character style") << "{\\rtf1" + styles + " a {\\cs10 b} c}" << 4.0;
}

void TestRtfReader::letterSpacing()
{
    QFETCH(QByteArray, rtf);
    QFETCH(qreal, pixels);
    QTextDocument document;
    ReadRtf(rtf, &document);
    const QTextCharFormat format = FormatAt(document, QStringLiteral("b"));
    QCOMPARE(format.hasProperty(QTextFormat::FontLetterSpacing), pixels != 0);
    if (pixels != 0) {
        QCOMPARE(format.fontLetterSpacingType(), QFont::AbsoluteSpacing);
        QCOMPARE(format.fontLetterSpacing(), pixels);
    }
    QVERIFY(!FormatAt(document, QStringLiteral("c")).hasProperty(QTextFormat::FontLetterSpacing));
}

namespace {

// Each line of the document laid out at `width`: how wide it is, and its
// glyphs with where each stands.
QStringList LinesLaidOut(QTextDocument &document, qreal width)
{
    document.setTextWidth(width);
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextLayout &layout = *block.layout();
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            QStringList glyphs;
            const QTextLine line = layout.lineAt(i);
            for (const QGlyphRun &run : layout.glyphRuns(line.textStart(), line.textLength())) {
                for (qsizetype g = 0; g < run.glyphIndexes().size(); ++g)
                    glyphs << QStringLiteral("%1@%2").arg(run.glyphIndexes()[g]).arg(run.positions()[g].x());
            }
            glyphs.sort(); // Qt gives a line's glyphs font by font
            lines << QStringLiteral("%1: %2").arg(line.naturalTextWidth()).arg(glyphs.join(u' '));
        }
    }
    return lines;
}

// How many runs of the document Qt lays out without shaping, which the
// copy given loses.
int TakeUnshapedRuns(QTextDocument &document)
{
    int unshaped = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            if (!(format.fontStyleStrategy() & QFont::PreferNoShaping))
                continue;
            ++unshaped;
            format.clearProperty(QTextFormat::FontStyleStrategy);
            QTextCursor cursor(&document);
            cursor.setPosition(it.fragment().position());
            cursor.setPosition(it.fragment().position() + it.fragment().length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    return unshaped;
}

} // namespace

void TestRtfReader::loneCharactersShowAsShaped_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("unshaped"); // runs Qt lays out without shaping
    const QByteArray head = "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Liberation Serif;}}"
                            "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue200;}";
    QTest::newRow("letters that kern, a colour each")
        << head + "{\\cf1 W}{\\cf2 a}{\\cf1 V}{\\cf2 e}{\\cf1 T}{\\cf2 o}{\\cf1 A}{\\cf2 y}}" << 8;
    QTest::newRow("bold, italic, spaced, raised")
        << head + "{\\b\\cf1 A}{\\i\\cf2 V}{\\expndtw60\\cf1 f}{\\up6\\cf2 i}{\\f1\\fs40 Q}}" << 5;
    QTest::newRow("runs of two or more are shaped")
        << head + "{\\cf1 fi}{\\cf2 AV}{\\cf1 To }{\\cf2  y}}" << 0;
    QTest::newRow("spaces, tabs and marks are shaped")
        << head + "{\\cf1 e}{\\cf2\\u769?}{\\cf1  }{\\cf2\\tab}{\\cf1 n}}" << 2;
    QTest::newRow("Hebrew, Arabic, Devanagari, Japanese") << head
            + "{\\cf1\\u1488?}{\\cf2\\u1489?}{\\cf1\\u1604?}{\\cf2\\u1575?}"
              "{\\cf1\\u2325?}{\\cf2\\u2367?}{\\cf1\\u12354?}{\\cf2\\u28450?}}"
                                                          << 7;
}

// Qt shapes each run of a paragraph apart, and a run of one character it
// lays out without shaping, at half the cost: the lines show the same
// glyphs, as wide, as shaped runs would.
void TestRtfReader::loneCharactersShowAsShaped()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, unshaped);
    QTextDocument read;
    QVERIFY(ReadRtf(rtf, &read));
    const QStringList lines = LinesLaidOut(read, 400);
    std::unique_ptr<QTextDocument> shaped(read.clone());
    QCOMPARE(TakeUnshapedRuns(*shaped), unshaped);
    QCOMPARE(LinesLaidOut(*shaped, 400), lines);
}

void TestRtfReader::underlineStyle_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<int>("style");
    QTest::newRow("\\ul") << QByteArray("ul") << int(QTextCharFormat::SingleUnderline);
    QTest::newRow("\\ulw words") << QByteArray("ulw") << int(QTextCharFormat::SingleUnderline);
    QTest::newRow("\\uldb double") << QByteArray("uldb") << int(QTextCharFormat::SingleUnderline);
    QTest::newRow("\\uld dotted") << QByteArray("uld") << int(QTextCharFormat::DotLine);
    QTest::newRow("\\uldash") << QByteArray("uldash") << int(QTextCharFormat::DashUnderline);
    QTest::newRow("\\uldashd") << QByteArray("uldashd") << int(QTextCharFormat::DashDotLine);
    QTest::newRow("\\uldashdd") << QByteArray("uldashdd") << int(QTextCharFormat::DashDotDotLine);
    QTest::newRow("\\ulwave") << QByteArray("ulwave") << int(QTextCharFormat::WaveUnderline);
    QTest::newRow("\\ulthd thick dotted") << QByteArray("ulthd") << int(QTextCharFormat::DotLine);
    QTest::newRow("\\uldb0 is off") << QByteArray("uldb0") << int(QTextCharFormat::NoUnderline);
}

void TestRtfReader::underlineStyle()
{
    QFETCH(QByteArray, word);
    QTextDocument document;
    ReadRtf("{\\rtf1 \\" + word + " x}", &document);
    QTEST(int(FormatAt(document, "x").underlineStyle()), "style");
}

void TestRtfReader::raisedText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<qreal>("offset"); // percent of the font's height
    QTest::newRow("\\up6 at 12 pt") << QByteArray("{\\rtf1\\fs24\\up6 x}") << 25.0;
    QTest::newRow("\\dn without a number lowers by 3 pt") << QByteArray("{\\rtf1\\fs24\\dn x}") << -25.0;
    QTest::newRow("\\up0 is the baseline") << QByteArray("{\\rtf1\\up6 a\\up0 x}") << 0.0;
}

void TestRtfReader::raisedText()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    ReadRtf(rtf, &document);
    QTEST(FormatAt(document, "x").baselineOffset(), "offset");
}

void TestRtfReader::paragraphFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<qreal>("left");
    QTest::addColumn<qreal>("right");
    QTest::addColumn<qreal>("firstLine");
    QTest::addColumn<qreal>("before");
    QTest::addColumn<qreal>("after");

    const int left = Qt::AlignLeft;
    QTest::newRow("centred") << QByteArray("{\\rtf1\\qc x\\par}") << "x" << int(Qt::AlignHCenter) << 0.0
                             << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("right aligned") << QByteArray("{\\rtf1\\qr x}") << "x" << int(Qt::AlignRight) << 0.0 << 0.0
                                   << 0.0 << 0.0 << 0.0;
    QTest::newRow("justified") << QByteArray("{\\rtf1\\qj x}") << "x" << int(Qt::AlignJustify) << 0.0 << 0.0
                               << 0.0 << 0.0 << 0.0;
    QTest::newRow("\\pard resets the paragraph")
        << QByteArray("{\\rtf1\\qc\\li720 a\\par\\pard b}") << "b" << left << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("paragraph properties carry over without \\pard")
        << QByteArray("{\\rtf1\\qc a\\par b}") << "b" << int(Qt::AlignHCenter) << 0.0 << 0.0 << 0.0 << 0.0
        << 0.0;
    QTest::newRow("the format at \\par is the paragraph's")
        << QByteArray("{\\rtf1 a\\qr\\par\\pard b}") << "a" << int(Qt::AlignRight) << 0.0 << 0.0 << 0.0 << 0.0
        << 0.0;
    QTest::newRow("indents and spacing in twips")
        << QByteArray("{\\rtf1\\li1440\\ri720\\fi-360\\sb240\\sa120 x\\par}") << "x" << left << 96.0 << 48.0
        << -24.0 << 16.0 << 8.0;
    QTest::newRow("paragraph words in list text leave the item's paragraph alone")
        << QByteArray("{\\rtf1\\qc\\li720{\\listtext\\pard\\plain 1.\\tab}x\\par}") << "x"
        << int(Qt::AlignHCenter) << 48.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("paragraph format in a group ends with it")
        << QByteArray("{\\rtf1{\\qc a\\par}b}") << "b" << left << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("huge indent is clamped")
        << QByteArray("{\\rtf1\\li999999999999 x}") << "x" << left << 2112.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestRtfReader::paragraphFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, needle);
    QTextDocument document;
    ReadRtf(rtf, &document);
    QVERIFY(!document.find(needle).isNull());
    const QTextBlockFormat format = BlockFormatAt(document, needle);
    QTEST(int(format.alignment() & Qt::AlignHorizontal_Mask), "alignment");
    QTEST(format.leftMargin(), "left");
    QTEST(format.rightMargin(), "right");
    QTEST(format.textIndent(), "firstLine");
    QTEST(format.topMargin(), "before");
    QTEST(format.bottomMargin(), "after");
}

void TestRtfReader::table_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");

    // A document that starts with a table keeps the empty block Qt puts before it.
    QTest::newRow("one row of two cells")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\pard after}")
        << "\na\tb\nafter" << 1 << 2;
    QTest::newRow("rows append to the same table")
        << QByteArray("{\\rtf1 before\\par\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row"
                      "\\trowd\\cellx1000\\cellx2000\\intbl c\\cell d\\cell\\row\\pard after\\par}")
        << "before\na\tb\nc\td\nafter" << 2 << 2;
    QTest::newRow("the table ends at a paragraph without \\intbl")
        << QByteArray("{\\rtf1 x\\par\\trowd\\cellx1000\\intbl a\\cell\\row\\pard y\\par}") << "x\na\ny" << 1
        << 1;
    QTest::newRow("a cell holds several paragraphs") << QByteArray(
        "{\\rtf1 x\\par\\trowd\\cellx1000\\cellx2000\\intbl a\\par b\\cell c\\cell"
        "\\row\\pard}") << "x\na\nb\tc\n" << 1 << 2;
    QTest::newRow("a cell mark outside a table separates text")
        << QByteArray("{\\rtf1 x\\par\\trowd\\cellx1000\\intbl a\\cell\\row\\pard b\\cell c}") << "x\na\nb\tc"
        << 1 << 1;
    QTest::newRow("more cells than boundaries add columns")
        << QByteArray("{\\rtf1 x\\par\\trowd\\cellx1000\\intbl a\\cell b\\cell c\\cell\\row\\pard}")
        << "x\na\tb\tc\n"
        << 1 << 3;
    QTest::newRow("cell text keeps its formatting groups") << QByteArray(
        "{\\rtf1 x\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl{\\b a}\\cell{\\i b}"
        "\\cell\\row\\pard}") << "x\na\tb\n" << 1 << 2;
    QTest::newRow("a list item in a cell stays in the cell")
        << QByteArray("{\\rtf1 x\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl{\\listtext\\pard"
                      "\\plain\\'95\\tab}item\\cell b\\cell\\row\\pard}")
        << QString("x\n\u2022\titem\tb\n") << 1 << 2;
    QTest::newRow("cell text inside nested table properties is shown")
        << QByteArray("{\\rtf1 x\\par\\trowd\\cellx3000\\pard\\intbl\\itap2{\\*\\nesttableprops\\trowd"
                      "\\cellx1000\\cellx2000 a\\nestcell b\\nestcell\\nestrow}\\itap1 \\cell\\row\\pard}")
        // The nested cells are a table of their own inside the outer cell,
        // with the empty paragraphs Qt keeps around a table in a cell.
        << "x\n\na\tb\n\n"
        << 1 << 1;
    QTest::newRow("a list label before \\pard\\intbl goes to the cell")
        << QByteArray("{\\rtf1 x\\par\\trowd\\cellx1000\\cellx2000{\\listtext\\'95\\tab}\\pard\\intbl item"
                      "\\cell b\\cell\\row\\pard}")
        << QString("x\n\u2022\titem\tb\n") << 1 << 2;
    QTest::newRow("a list label just after \\row goes to the next row's cell")
        << QByteArray("{\\rtf1 x\\par\\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard{\\listtext\\'95"
                      "\\tab}\\intbl b\\cell\\row\\pard}")
        << QString("x\na\n\u2022\tb\n") << 2 << 1;
}

void TestRtfReader::table()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    ReadRtf(rtf, &document);
    QTEST(DocumentText(document), "expected");
    QTextTable *table = FirstTable(document);
    QVERIFY(table);
    QTEST(table->rows(), "rows");
    QTEST(table->columns(), "columns");
    QCOMPARE(document.rootFrame()->childFrames().size(), 1);
}

void TestRtfReader::tableColumnWidths()
{
    QTextDocument document;
    ReadRtf("{\\rtf1 x\\par\\trowd\\cellx1500\\cellx4500\\intbl a\\cell b\\cell\\row}", &document);
    QTextTable *table = FirstTable(document);
    QVERIFY(table);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    QCOMPARE(widths[0], QTextLength(QTextLength::FixedLength, 100));
    QCOMPARE(widths[1], QTextLength(QTextLength::FixedLength, 200));
}

void TestRtfReader::picture_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("images");
    QTest::addColumn<QSizeF>("size");

    const QByteArray png = HexLines(EncodedImage("PNG", QSize(40, 20)));
    const QByteArray jpeg = HexLines(EncodedImage("JPEG", QSize(30, 10)));
    const QByteArray rawPng = EncodedImage("PNG", QSize(40, 20));
    const QString object(QChar::ObjectReplacementCharacter);

    QTest::newRow("PNG at its goal size in twips")
        << "{\\rtf1 a{\\pict\\pngblip\\picw40\\pich20\\picwgoal1500\\pichgoal750 " + png + "}b}"
        << "a" + object + "b" << 1 << QSizeF(100, 50);
    QTest::newRow("JPEG without a goal size keeps its pixels")
        << "{\\rtf1{\\pict\\jpegblip " + jpeg + "}}" << object << 1 << QSizeF(30, 10);
    QTest::newRow("\\picscalex and \\picscaley scale it")
        << "{\\rtf1{\\pict\\pngblip\\picscalex50\\picscaley200\\picwgoal1500\\pichgoal750 " + png + "}}"
        << object << 1 << QSizeF(50, 100);
    QTest::newRow("binary picture data")
        << "{\\rtf1{\\pict\\pngblip\\bin" + QByteArray::number(rawPng.size()) + " " + rawPng + "}x}"
        << object + "x" << 1 << QSizeF(40, 20);
    QTest::newRow("the Word picture is kept, its older copy skipped")
        << "{\\rtf1{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn a}{\\sv b}}}\\pngblip " + png
            + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}}"
        << object << 1 << QSizeF(40, 20);
    // A metafile's \picw and \pich are in hundredths of a millimetre.
    QTest::newRow("damaged metafile shows an empty frame of its size")
        << QByteArray("{\\rtf1 a{\\pict\\wmetafile8\\picw2540\\pich1270 0100090000}b}") << "a" + object + "b"
        << 1 << QSizeF(96, 48);
    QTest::newRow("pictures of no stated size that cannot be shown leave nothing")
        << QByteArray("{\\rtf1 a{\\pict\\emfblip 0100}{\\pict\\macpict 0011}{\\pict\\dibitmap0 "
                      "28000000}b}")
        << "ab" << 0 << QSizeF();
    QTest::newRow("undecodable PNG data of no stated size leaves nothing")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip 0011223344}b}") << "ab" << 0 << QSizeF();
    QTest::newRow("picture in a paragraph of its own")
        << "{\\rtf1 a\\par{\\pict\\pngblip " + png + "}\\par b}"
        << "a\n" + object + "\nb" << 1 << QSizeF(40, 20);
}

void TestRtfReader::picture()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, images);
    QTextDocument document;
    ReadRtf(rtf, &document);
    QTEST(DocumentText(document), "expected");
    const QList<QTextImageFormat> found = Images(document);
    QCOMPARE(found.size(), images);
    if (images == 0)
        return;
    QTEST(QSizeF(found[0].width(), found[0].height()), "size");
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(found[0].name()));
    QVERIFY(!resource.value<QImage>().isNull());
}

// A file as a word processor writes it: revision ids on every run, style and
// list tables, a theme, a footnote separator, a hyperlink, a bullet list and
// a table.
void TestRtfReader::wordProcessorFile()
{
    QFile file(QFINDTESTDATA("data/rtf/wordprocessor.rtf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument document;
    ReadRtf(file.readAll(), &document);
    QCOMPARE(DocumentText(document),
             QString("Session notes\n"
                     "The party met Renée at the inn “The Boar” – and paid 5€.Дракон\n"
                     "•\tSword of fire\n"
                     "•\tShield\n"
                     "Strength\t16\n"
                     "Dexterity\t≥12\n"
                     "End"));

    const QTextCharFormat title = FormatAt(document, "Session");
    QCOMPARE(StyleOf(title), int(Bold));
    QCOMPARE(title.fontPointSize(), 16.0);
    QCOMPARE(title.foreground().color(), QColor(192, 0, 0));
    QCOMPARE(BlockFormatAt(document, "Session").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    const QTextCharFormat name = FormatAt(document, "Renée");
    QCOMPARE(StyleOf(name), int(Italic));
    QCOMPARE(name.fontFamilies().toStringList().value(0), "Calibri");
    QCOMPARE(name.fontPointSize(), 11.0);

    const QTextCharFormat link = FormatAt(document, "of fire");
    QCOMPARE(StyleOf(link), int(Underline));
    QCOMPARE(link.foreground().color(), QColor(0, 0, 255));
    const QTextBlockFormat item = BlockFormatAt(document, "Shield");
    QCOMPARE(item.leftMargin(), 48.0);
    QCOMPARE(item.textIndent(), -24.0);

    QTextTable *table = FirstTable(document);
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 2);
    QCOMPARE(StyleOf(FormatAt(document, "Strength")), int(Bold));
    QCOMPARE(BlockFormatAt(document, "End").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// Files other writers made of one document with notes, symbol-font signs,
// and a bullet list in a table.
void TestRtfReader::writerFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    // The bullet LibreOffice writes is a Wingdings code that only the list
    // table's font tells apart from text.
    QTest::newRow("LibreOffice")
        << "libreoffice-notes.rtf"
        << QString("Dusk1 felli and night came2ii.\nSigns: ✔☺ αβ\n"
                   " ▪\tRope\n ▪\tLantern\t10 gp\n ▪\tTorch\t1 gp\nEnd\n"
                   "1\tA footnote.\n2\tAnother footnote.\ni\tAn endnote.\nii\tAnother endnote.");
    // AbiWord (reading the LibreOffice file) left the bullets out.
    QTest::newRow("AbiWord: list items inside their labels")
        << "abiword-notes.rtf"
        << QString("Dusk1 felli and night came2ii.\nSigns: ✔☺ αβ\n\tRope\n\tLantern\t10 gp\n\tTorch\t1 "
                   "gp\n\n\nEnd\n1\tA footnote.\n2\tAnother footnote.\ni\tAn endnote.\nii\tAnother endnote.");
    QTest::newRow("pandoc")
        << "pandoc-footnotes.rtf"
        << QString("The party reached the ford at dusk.1 The ferryman asked for two silver.2\n"
                   "•\tRope\n•\tLantern\n1\u00A0Session three.\n2\u00A0Or one gold.");
}

void TestRtfReader::writerFiles()
{
    QFETCH(QString, file);
    QFile rtf(QFINDTESTDATA("data/rtf/" + file));
    QVERIFY(rtf.open(QIODevice::ReadOnly));
    QTextDocument document;
    ReadRtf(rtf.readAll(), &document);
    QTEST(DocumentText(document), "expected");
}

void TestRtfReader::replacesWholeDocument()
{
    QTextDocument document;
    QTextCursor(&document).insertText("old notes");
    document.setUndoRedoEnabled(true);
    ReadRtf("{\\rtf1 new}", &document);
    QCOMPARE(DocumentText(document), "new");
    QVERIFY(document.isUndoRedoEnabled());
    QVERIFY(!document.isUndoAvailable());
    ReadRtf("{\\rtf1 {\\b }}", &document);
    QCOMPARE(DocumentText(document), "");
}

void TestRtfReader::pathological_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("keeps");

    QTest::newRow("a lone backslash") << QByteArray("{\\rtf1 ab\\") << "ab";
    QTest::newRow("truncated in a control word") << QByteArray("{\\rtf1 ab\\pa") << "ab";
    QTest::newRow("truncated in a parameter") << QByteArray("{\\rtf1 ab\\fs2") << "ab";
    QTest::newRow("truncated in \\'h") << QByteArray("{\\rtf1 ab\\'4") << "ab";
    QTest::newRow("malformed \\'hh") << QByteArray("{\\rtf1 a\\'zzb}") << "azzb";
    QTest::newRow("\\bin longer than the file") << QByteArray("{\\rtf1 ab\\bin999999 xy") << "ab";
    QTest::newRow("\\bin with a huge length") << QByteArray("{\\rtf1 ab\\bin99999999999999 xy") << "ab";
    QTest::newRow("negative \\bin") << QByteArray("{\\rtf1 a\\bin-5 b}") << "ab";
    QTest::newRow("truncated picture")
        << QByteArray("{\\rtf1 ab{\\pict\\pngblip 89504e470d0a1a0a0000") << "ab";
    QTest::newRow("not RTF after the header")
        << QByteArray("{\\rtf1<html><p>x</p></html>") << "<html><p>x</p></html>";
    QTest::newRow("over-long control word") << "{\\rtf1 a\\" + QByteArray(100000, 'b') + " c}"
                                            << "ac";
    QTest::newRow("over-long parameter") << "{\\rtf1 a\\fs" + QByteArray(100000, '9') + " c}"
                                         << "ac";
    QTest::newRow("NUL bytes throughout") << QByteArray("{\\rtf1\0a\0{\\b\0b}\0}", 15) << "ab";
    QTest::newRow("a million nested groups")
        << "{\\rtf1 a" + QByteArray(1000000, '{') + "b" + QByteArray(1000000, '}') + "c}"
        << "abc";
    QTest::newRow("a million nested groups never closed") << "{\\rtf1 a" + Repeated("{\\b ", 1000000) + "b"
                                                          << "ab";
    QTest::newRow("a million closing braces") << "{\\rtf1 a" + QByteArray(1000000, '}') << "a";
    QTest::newRow("deep skipped destination")
        << "{\\rtf1 a{\\*\\x" + QByteArray(100000, '{') + QByteArray(100000, '}') + "}b}"
        << "ab";
    QTest::newRow("a hundred thousand cells in one row")
        << "{\\rtf1 x\\par\\trowd\\cellx100\\intbl " + Repeated("a\\cell ", 100000) + "\\row}"
        << "x";
    QTest::newRow("a hundred thousand cell marks outside any table")
        << "{\\rtf1 x" + Repeated("a\\cell ", 100000) + "}"
        << "xa\ta";
    QTest::newRow("twenty thousand table rows")
        << "{\\rtf1 x\\par" + Repeated("\\trowd\\cellx100\\intbl a\\cell\\row ", 20000) + "}"
        << "x";
    QTest::newRow("a hundred thousand empty rows") << "{\\rtf1 x" + Repeated("\\row", 100000) + "}"
                                                   << "x";
    QTest::newRow("a hundred thousand fonts")
        << "{\\rtf1{\\fonttbl" + Repeated("{\\f1 A;}\\f2 B;", 50000) + "}x}"
        << "x";
    QTest::newRow("a huge colour table") << "{\\rtf1{\\colortbl" + QByteArray(200000, ';') + "}x}"
                                         << "x";
    QTest::newRow("\\* before text") << QByteArray("{\\rtf1 {\\* a}b}") << "b";
    QTest::newRow("\\* before a closing brace") << QByteArray("{\\rtf1 a\\*}") << "a";
    QTest::newRow("dangling \\ud outside \\upr") << QByteArray("{\\rtf1 {\\*\\ud x}}") << "x";
    QTest::newRow("many alternating formats") << "{\\rtf1" + Repeated("{\\b a}{\\i b}{\\cf1 c}", 30000) + "}"
                                              << "abc";
}

void TestRtfReader::pathological()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, keeps);
    QTextDocument document;
    ReadRtf(rtf, &document);
    QVERIFY2(DocumentText(document).contains(keeps), qPrintable(DocumentText(document).left(200)));
}

// Inputs whose whole reading is known: nothing more and nothing less.
void TestRtfReader::brokenInputGivesExactly_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    QTest::newRow("0-byte input") << QByteArray() << "";
    QTest::newRow("header only") << QByteArray("{\\rtf") << "";
    // Windows-1252 bytes, a dropped control character, and nothing after the
    // brace that closes the document.
    QTest::newRow("garbage after the header")
        << QByteArray("{\\rtf1\x93\xff\xfe\x01{}}}\\\\\\'\\u\\ucx\\bin\\*}") << QString("\u201C\u00FF\u00FE");
    // A character number beyond Unicode reads as the replacement character;
    // its fallback, however long, ends with the group.
    QTest::newRow("huge numbers everywhere")
        << QByteArray("{\\rtf1\\ansicpg99999999999 \\deff-99999999999\\uc99999999999 "
                      "\\fs99999999999 \\u99999999999 \\li-99999999999 \\cf99999999999 "
                      "\\cellx99999999999 \\picw99999999999 {\\pict\\pngblip\\picscalex99999999999 00}"
                      "\\f-2147483648 \\fs-2147483648 x}")
        << QString("\uFFFDx");
    QTest::newRow("an unterminated font table swallows the rest")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}x") << "";
}

void TestRtfReader::brokenInputGivesExactly()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument document;
    document.setPlainText(QStringLiteral("left from before"));
    ReadRtf(rtf, &document);
    QCOMPARE(DocumentText(document), text);
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
