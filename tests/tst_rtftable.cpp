// Tables read from RTF: where each row's cells stand, how cells span the
// grid of all rows' edges, borders, shading, nesting, and the rows' text.
#include "notes/notetext.h"
#include "notes/rtf/document/tables/rtftablelayout.h"
#include "notes/rtf/rtfreader.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

namespace {

QList<QTextTable *> Tables(QTextFrame *frame)
{
    QList<QTextTable *> tables;
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            tables << table;
    }
    return tables;
}

QString CellText(const QTextTableCell &cell)
{
    QStringList paragraphs;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (it.currentBlock().isValid())
            paragraphs << it.currentBlock().text();
    }
    return paragraphs.join(QLatin1Char('/'));
}

// "row,column rowsxcolumns text" for each cell of the table, in order.
QString Cells(QTextTable *table)
{
    QStringList cells;
    for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            cells << QStringLiteral("%1,%2 %3x%4 %5")
                         .arg(row)
                         .arg(column)
                         .arg(cell.rowSpan())
                         .arg(cell.columnSpan())
                         .arg(CellText(cell));
        }
    }
    return cells.join(QStringLiteral(" | "));
}

QList<qreal> Widths(QTextTable *table)
{
    QList<qreal> widths;
    for (const QTextLength &length : table->format().columnWidthConstraints()) {
        if (length.type() != QTextLength::FixedLength)
            return {};
        widths << length.rawValue();
    }
    return widths;
}

QTextTableCellFormat CellFormatAt(QTextDocument &document, const QString &needle)
{
    const QTextCursor found = document.find(needle);
    if (found.isNull())
        return QTextTableCellFormat();
    const QTextTable *table = found.currentTable();
    return table ? table->cellAt(found.selectionStart()).format().toTableCellFormat()
                 : QTextTableCellFormat();
}

const QByteArray kColours = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

} // namespace

class TestRtfTable : public QObject
{
    Q_OBJECT

private slots:
    void grid_data();
    void grid();
    void position_data();
    void position();
    void borders_data();
    void borders();
    void shading_data();
    void shading();
    void lateInTable_data();
    void lateInTable();
    void rowsWithoutInTable_data();
    void rowsWithoutInTable();
    void nested();
    void verticalAlignment();
    void layoutOnItsOwn();
    void gridStaysInProportion();
    void mergesDownStayInProportion();
    void writerFile();
    void deepNestingStopsAtFourLevels_data();
    void deepNestingStopsAtFourLevels();
};

void TestRtfTable::grid_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QList<qreal>>("widths");

    // Twips: 15 to a pixel.
    QTest::newRow("one row: a column per cell")
        << QByteArray("\\trowd\\cellx1500\\cellx4500\\intbl a\\cell b\\cell\\row") << "0,0 1x1 a | 0,1 1x1 b"
        << QList<qreal> {100, 200};
    QTest::newRow("rows that differ share the grid of all their edges")
        << QByteArray("\\trowd\\cellx1500\\cellx4500\\intbl a\\cell b\\cell\\row"
                      "\\trowd\\cellx3000\\cellx4500\\intbl c\\cell d\\cell\\row")
        << "0,0 1x1 a | 0,1 1x2 b | 1,0 1x2 c | 1,2 1x1 d" << QList<qreal> {100, 100, 100};
    QTest::newRow("a wider row adds columns; the narrow row leaves an empty cell")
        << QByteArray("\\trowd\\cellx1500\\intbl a\\cell\\row"
                      "\\trowd\\cellx1500\\cellx3000\\intbl b\\cell c\\cell\\row")
        << "0,0 1x1 a | 0,1 1x1  | 1,0 1x1 b | 1,1 1x1 c" << QList<qreal> {100, 100};
    QTest::newRow("\\clmgf and \\clmrg merge across")
        << QByteArray(
               "\\trowd\\clmgf\\cellx1500\\clmrg\\cellx3000\\cellx4500\\intbl wide\\cell\\cell c\\cell\\row"
               "\\trowd\\cellx1500\\cellx3000\\cellx4500\\intbl d\\cell e\\cell f\\cell\\row")
        << "0,0 1x2 wide | 0,2 1x1 c | 1,0 1x1 d | 1,1 1x1 e | 1,2 1x1 f" << QList<qreal> {100, 100, 100};
    QTest::newRow("\\clvmgf and \\clvmrg merge down")
        << QByteArray("\\trowd\\clvmgf\\cellx1500\\cellx3000\\intbl tall\\cell b\\cell\\row"
                      "\\trowd\\clvmrg\\cellx1500\\cellx3000\\intbl\\cell d\\cell\\row"
                      "\\trowd\\clvmrg\\cellx1500\\cellx3000\\intbl\\cell f\\cell\\row")
        << "0,0 3x1 tall | 0,1 1x1 b | 1,1 1x1 d | 2,1 1x1 f" << QList<qreal> {100, 100};
    QTest::newRow("text in a merged cell is kept")
        << QByteArray("\\trowd\\clmgf\\cellx1500\\clmrg\\cellx3000\\intbl a\\cell b\\cell\\row")
        << "0,0 1x2 a/b" << QList<qreal> {100, 100};
    QTest::newRow("more cells than \\cellx: as wide as the last")
        << QByteArray("\\trowd\\cellx1500\\intbl a\\cell b\\cell c\\cell\\row")
        << "0,0 1x1 a | 0,1 1x1 b | 0,2 1x1 c" << QList<qreal> {100, 100, 100};
    QTest::newRow("a row without \\row still shows") << QByteArray("\\trowd\\cellx1500\\intbl a\\cell b")
                                                     << "0,0 1x1 a | 0,1 1x1 b" << QList<qreal> {100, 100};
    QTest::newRow("edges a few twips apart are one edge")
        << QByteArray("\\trowd\\cellx1500\\intbl a\\cell\\row\\trowd\\cellx1510\\intbl b\\cell\\row")
        << "0,0 1x1 a | 1,0 1x1 b" << QList<qreal> {100};
    QTest::newRow("an edge left of the one before is a sliver, not a lost cell")
        << QByteArray("\\trowd\\cellx3000\\cellx1500\\intbl a\\cell b\\cell\\row") << "0,0 1x1 a | 0,1 1x1 b"
        << QList<qreal> {200, 20.0 / 15};
}

void TestRtfTable::grid()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    ReadRtf("{\\rtf1 x\\par" + rtf + "\\pard y}", &document);
    const QList<QTextTable *> tables = Tables(document.rootFrame());
    QCOMPARE(tables.size(), 1);
    QTEST(Cells(tables[0]), "cells");
    QTEST(Widths(tables[0]), "widths");
}

void TestRtfTable::position_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<qreal>("leftMargin");
    QTest::addColumn<qreal>("padding");

    const int left = 0; // no alignment set: the table's own, left
    QTest::newRow("\\trleft moves the table right")
        << QByteArray("\\trowd\\trleft1500\\cellx3000") << left << 100.0 << 0.0;
    // Word writes \trleft-108 with \trgaph108: the text lines up with the
    // margin, the border stands out into it.
    QTest::newRow("a table left of the margin by its gap")
        << QByteArray("\\trowd\\trgaph108\\trleft-108\\cellx3000") << left << -7.2 << 7.2;
    QTest::newRow("a table further left stands out by its first cell's padding")
        << QByteArray("\\trowd\\trgaph108\\trleft-900\\cellx3000") << left << -7.2 << 7.2;
    QTest::newRow("\\trqc centres it")
        << QByteArray("\\trowd\\trqc\\cellx3000") << int(Qt::AlignHCenter) << 0.0 << 0.0;
    QTest::newRow("\\trqr puts it right")
        << QByteArray("\\trowd\\trqr\\cellx3000") << int(Qt::AlignRight) << 0.0 << 0.0;
    QTest::newRow("\\trpaddl overrides \\trgaph")
        << QByteArray("\\trowd\\trgaph108\\trpaddl30\\trpaddfl3\\cellx3000") << left << 0.0 << 2.0;
    QTest::newRow("\\clpadl overrides the row's")
        << QByteArray("\\trowd\\trgaph108\\clpadl45\\clpadfl3\\cellx3000") << left << 0.0 << 3.0;
}

void TestRtfTable::position()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    ReadRtf("{\\rtf1 x\\par" + rtf + "\\intbl cell\\cell\\row\\pard y}", &document);
    const QList<QTextTable *> tables = Tables(document.rootFrame());
    QCOMPARE(tables.size(), 1);
    const QTextTableFormat format = tables[0]->format();
    QTEST(int(format.alignment() & Qt::AlignHorizontal_Mask), "alignment");
    QTEST(format.leftMargin(), "leftMargin");
    QTEST(CellFormatAt(document, QStringLiteral("cell")).leftPadding(), "padding");
}

void TestRtfTable::borders_data()
{
    QTest::addColumn<QByteArray>("definition");
    QTest::addColumn<qreal>("top");
    QTest::addColumn<int>("topStyle");
    QTest::addColumn<qreal>("left");
    QTest::addColumn<QColor>("topColour");

    const int none = QTextFrameFormat::BorderStyle_None;
    const int solid = QTextFrameFormat::BorderStyle_Solid;
    QTest::newRow("no border given, none drawn")
        << QByteArray("\\cellx3000") << 0.0 << none << 0.0 << QColor();
    // 30 twips are 2 pixels; a thinner line still shows as one pixel, as
    // word processors draw it on screen.
    QTest::newRow("\\brdrs with \\brdrw")
        << QByteArray("\\clbrdrt\\brdrs\\brdrw30\\cellx3000") << 2.0 << solid << 0.0 << QColor(Qt::black);
    QTest::newRow("a hairline is a pixel")
        << QByteArray("\\clbrdrt\\brdrs\\brdrw1\\cellx3000") << 1.0 << solid << 0.0 << QColor(Qt::black);
    QTest::newRow("\\brdrcf colours it") << QByteArray("\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\cellx3000") << 2.0
                                         << solid << 0.0 << QColor(Qt::red);
    QTest::newRow("\\brdrdb: two lines and the space between")
        << QByteArray("\\clbrdrt\\brdrdb\\brdrw15\\cellx3000") << 3.0
        << int(QTextFrameFormat::BorderStyle_Double) << 0.0 << QColor(Qt::black);
    QTest::newRow("\\brdrth is twice as thick")
        << QByteArray("\\clbrdrt\\brdrth\\brdrw15\\cellx3000") << 2.0 << solid << 0.0 << QColor(Qt::black);
    QTest::newRow("\\brdrdot") << QByteArray("\\clbrdrt\\brdrdot\\brdrw15\\cellx3000") << 1.0
                               << int(QTextFrameFormat::BorderStyle_Dotted) << 0.0 << QColor(Qt::black);
    QTest::newRow("\\brdrdash") << QByteArray("\\clbrdrt\\brdrdash\\brdrw15\\cellx3000") << 1.0
                                << int(QTextFrameFormat::BorderStyle_Dashed) << 0.0 << QColor(Qt::black);
    QTest::newRow("each side its own")
        << QByteArray("\\clbrdrl\\brdrs\\brdrw45\\cellx3000") << 0.0 << none << 3.0 << QColor();
    QTest::newRow("the row's borders where the cell gives none")
        << QByteArray("\\trbrdrt\\brdrs\\brdrw30\\brdrcf2\\trbrdrl\\brdrs\\brdrw15\\cellx3000") << 2.0
        << solid << 1.0 << QColor(Qt::blue);
    QTest::newRow("\\brdrnone on the cell overrides the row")
        << QByteArray("\\trbrdrt\\brdrs\\brdrw30\\clbrdrt\\brdrnone\\clbrdrl\\brdrs\\cellx3000") << 0.0
        << none << 1.0 << QColor(Qt::black);
    QTest::newRow("a border picked before a nested row's definition still applies")
        << QByteArray("\\clbrdrt\\itap2\\trowd\\itap0\\brdrs\\brdrw30\\cellx3000") << 2.0 << solid << 0.0
        << QColor(Qt::black);
    QTest::newRow("a paragraph border is not the cell's")
        << QByteArray("\\cellx3000\\pard\\brdrt\\brdrs\\brdrw30") << 0.0 << none << 0.0 << QColor();
}

void TestRtfTable::borders()
{
    QFETCH(QByteArray, definition);
    QTextDocument document;
    ReadRtf("{\\rtf1" + kColours + "x\\par\\trowd" + definition + "\\intbl cell\\cell\\row\\pard y}",
            &document);
    const QTextTableCellFormat format = CellFormatAt(document, QStringLiteral("cell"));
    QVERIFY(format.isValid());
    const QTextTableFormat table = Tables(document.rootFrame()).value(0)->format();
    QCOMPARE(table.border(), 0.0);
    // Cells draw their own borders only in a table that collapses them.
    if (format.topBorder() > 0 || format.leftBorder() > 0)
        QVERIFY(table.borderCollapse());
    QTEST(format.topBorder(), "top");
    QTEST(int(format.topBorderStyle()), "topStyle");
    QTEST(format.leftBorder(), "left");
    QFETCH(QColor, topColour);
    if (topColour.isValid())
        QCOMPARE(format.topBorderBrush().color(), topColour);
}

void TestRtfTable::shading_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<bool>("cell");
    QTest::addColumn<QColor>("colour");

    const QByteArray row = "\\trowd";
    QTest::newRow("\\clcbpat") << row + "\\clcbpat1\\cellx3000\\intbl here\\cell\\row" << true
                               << QColor(Qt::red);
    QTest::newRow("\\clshdng: black over white")
        << row + "\\clshdng2500\\cellx3000\\intbl here\\cell\\row" << true << QColor(191, 191, 191);
    QTest::newRow("\\clshdng of \\clcfpat over \\clcbpat")
        << row + "\\clcbpat1\\clcfpat2\\clshdng5000\\cellx3000\\intbl here\\cell\\row" << true
        << QColor(128, 0, 128);
    QTest::newRow("\\clcbpat0 is the automatic colour: none")
        << row + "\\clcbpat0\\cellx3000\\intbl here\\cell\\row" << true << QColor();
    QTest::newRow("no shading given") << row + "\\cellx3000\\intbl here\\cell\\row" << true << QColor();
    QTest::newRow("\\cbpat shades the paragraph")
        << QByteArray("\\pard\\cbpat2 here\\par") << false << QColor(Qt::blue);
    QTest::newRow("\\shading percentage over white")
        << QByteArray("\\pard\\shading1000 here\\par") << false << QColor(230, 230, 230);
    QTest::newRow("paragraph shading in a cell")
        << row + "\\cellx3000\\pard\\intbl\\cbpat1 here\\cell\\row" << false << QColor(Qt::red);
    QTest::newRow("\\pard ends paragraph shading")
        << QByteArray("\\pard\\cbpat2 a\\par\\pard here\\par") << false << QColor();
}

void TestRtfTable::shading()
{
    QFETCH(QByteArray, rtf);
    QFETCH(bool, cell);
    QFETCH(QColor, colour);
    QTextDocument document;
    ReadRtf("{\\rtf1" + kColours + "x\\par" + rtf + "\\pard y}", &document);
    const QTextCursor found = document.find(QStringLiteral("here"));
    QVERIFY(!found.isNull());
    const QBrush brush = cell ? CellFormatAt(document, QStringLiteral("here")).background()
                              : found.block().blockFormat().background();
    if (!colour.isValid()) {
        QCOMPARE(brush.style(), Qt::NoBrush);
        return;
    }
    QCOMPARE(brush.color(), colour);
}

void TestRtfTable::lateInTable_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QStringList>("outside");

    QTest::newRow("\\intbl after the text: the whole paragraph is in the cell")
        << QByteArray("{\\rtf1 x\\par y{\\b bold}\\intbl z\\cell\\row\\pard w}") << "0,0 1x1 yboldz"
        << QStringList {"x", "w"};
    QTest::newRow("at the start of the document")
        << QByteArray("{\\rtf1 y\\intbl z\\cell\\row\\pard w}") << "0,0 1x1 yz" << QStringList {"", "w"};
    QTest::newRow("a paragraph ended before \\intbl stays outside")
        << QByteArray("{\\rtf1 x\\par\\intbl z\\cell\\row\\pard w}") << "0,0 1x1 z" << QStringList {"x", "w"};
    QTest::newRow("right after another table") << QByteArray(
        "{\\rtf1 x\\par\\trowd\\cellx1000\\intbl a\\cell\\row\\pard\\par y\\intbl z\\cell\\row\\pard w}")
                                               << "0,0 1x1 a" << QStringList {"x", "", "w"};
}

void TestRtfTable::lateInTable()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    ReadRtf(rtf, &document);
    const QList<QTextTable *> tables = Tables(document.rootFrame());
    QVERIFY(!tables.isEmpty());
    QTEST(Cells(tables[0]), "cells");
    QStringList outside;
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (it.currentBlock().isValid())
            outside << it.currentBlock().text();
    }
    QTEST(outside, "outside");
}

void TestRtfTable::rowsWithoutInTable_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("tables"); // each table's cells
    QTest::addColumn<QString>("saved");

    QTest::newRow("rows are one table, their cells side by side")
        << QByteArray("{\\rtf1 x\\par\\trowd\\trrh600\\cellx1500\\cellx4500 a0\\cell b\\cell\\row"
                      "\\trowd\\trrh600\\cellx1500\\cellx4500 a1\\cell c\\cell\\row\\pard y}")
        << QStringList {"0,0 1x1 a0 | 0,1 1x1 b | 1,0 1x1 a1 | 1,1 1x1 c"} << "x\r\na0\tb\r\na1\tc\r\ny";
    QTest::newRow("paragraphs after \\trowd are the first cell's, \\pard or not")
        << QByteArray("{\\rtf1 x\\par\\trowd\\cellx1500\\cellx4500\\pard one\\par{\\b two}\\cell three\\cell"
                      "\\row\\pard y}")
        << QStringList {"0,0 1x1 one/two | 0,1 1x1 three"} << "x\r\none\r\ntwo\tthree\r\ny";
    QTest::newRow("a row whose first cell has \\intbl and the second not")
        << QByteArray(
               "{\\rtf1 x\\par\\trowd\\cellx1500\\cellx4500\\pard\\intbl a\\cell\\pard b\\cell\\row\\pard y}")
        << QStringList {"0,0 1x1 a | 0,1 1x1 b"} << "x\r\na\tb\r\ny";
    QTest::newRow("text after \\row is outside until the next \\trowd")
        << QByteArray("{\\rtf1 x\\par\\trowd\\cellx1500 a\\cell\\row mid\\par"
                      "\\trowd\\cellx1500 b\\cell\\row\\pard y}")
        << QStringList {"0,0 1x1 a", "0,0 1x1 b"} << "x\r\na\r\nmid\r\nb\r\ny";
    QTest::newRow("a row that never ends keeps its text")
        << QByteArray("{\\rtf1 x\\par\\trowd\\cellx1500 a\\cell b\\par\\pard c}")
        << QStringList {"0,0 1x1 a | 0,1 1x1 b/c"} << "x\r\na\tb\r\nc\r\n";
    QTest::newRow("a row a note leaves open ends with the note")
        << QByteArray("{\\rtf1 a{\\chftn}{\\footnote\\trowd\\cellx1500 n\\cell}b{\\chftn}{\\footnote m}}")
        << QStringList {"0,0 1x1 1 n"} << "a1b2\r\n1 n\r\n2 m";
    QTest::newRow("\\trowd in the font table defines no row")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\trowd Arial;}}x\\cell y\\par z}") << QStringList {}
        << "x\ty\r\nz";
}

// Rows written without \intbl: between \trowd and \row the text is the
// row's, as word processors read it.
void TestRtfTable::rowsWithoutInTable()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    ReadRtf(rtf, &document);
    QStringList tables;
    for (QTextTable *table : Tables(document.rootFrame()))
        tables << Cells(table);
    QTEST(tables, "tables");
    QTEST(NotesText(document), "saved");
}

// A table in a cell keeps its own cells, widths and paragraph formats; the
// cell it sits in goes on after it.
void TestRtfTable::nested()
{
    QTextDocument document;
    ReadRtf("{\\rtf1 x\\par\\trowd\\cellx3000\\cellx4500\\pard\\intbl\\itap2\\qc a\\nestcell"
            "\\pard\\intbl\\itap2\\qr\\li300 "
            "b\\nestcell{\\*\\nesttableprops\\trowd\\cellx1500\\cellx2500\\nestrow}"
            "{\\nonesttables\\par}\\pard\\intbl\\itap1 after\\cell c\\cell\\row\\pard y}",
            &document);
    const QList<QTextTable *> outer = Tables(document.rootFrame());
    QCOMPARE(outer.size(), 1);
    QCOMPARE(outer[0]->rows(), 1);
    QCOMPARE(outer[0]->columns(), 2);
    QCOMPARE(CellText(outer[0]->cellAt(0, 1)), QStringLiteral("c"));
    QTextFrame *firstCell = nullptr;
    for (QTextFrame *frame : outer[0]->childFrames())
        firstCell = frame;
    auto *inner = qobject_cast<QTextTable *>(firstCell);
    QVERIFY(inner);
    QCOMPARE(Cells(inner), QStringLiteral("0,0 1x1 a | 0,1 1x1 b"));
    QCOMPARE(Widths(inner), (QList<qreal> {100, 1000.0 / 15}));
    const QTextBlockFormat a = document.find(QStringLiteral("a")).block().blockFormat();
    const QTextBlockFormat b = document.find(QStringLiteral("b")).block().blockFormat();
    QCOMPARE(int(a.alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignHCenter));
    QCOMPARE(int(b.alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignRight));
    QCOMPARE(b.leftMargin(), 20.0);
    // No text of the nested row's properties shows, and the cell goes on.
    QVERIFY(outer[0]->cellAt(0, 0).lastCursorPosition().block().text() == QStringLiteral("after"));
    QCOMPARE(document.find(QStringLiteral("after")).currentTable(), outer[0]);
}

void TestRtfTable::verticalAlignment()
{
    QTextDocument document;
    ReadRtf(
        "{\\rtf1 x\\par\\trowd\\clvertalc\\cellx1500\\clvertalb\\cellx3000\\intbl mid\\cell low\\cell\\row}",
        &document);
    QCOMPARE(CellFormatAt(document, QStringLiteral("mid")).verticalAlignment(), QTextCharFormat::AlignMiddle);
    QCOMPARE(CellFormatAt(document, QStringLiteral("low")).verticalAlignment(), QTextCharFormat::AlignBottom);
}

// The layout without the reader: rows collected with their definitions and
// built at a cursor.
void TestRtfTable::layoutOnItsOwn()
{
    RtfTables tables;
    RtfTableLayout layout(tables);
    const auto define = [&layout](std::initializer_list<int> edges) {
        layout.Definition(1).Word(RtfTableWord::RowDefaults, 0, false);
        for (int edge : edges)
            layout.Definition(1).Word(RtfTableWord::CellBoundary, edge, true);
    };
    const auto cell = [&layout](const QString &text) {
        layout.EnterLevel(1);
        layout.AppendText(text, QTextCharFormat());
        layout.EndCell();
    };
    define({1500, 3000});
    cell(QStringLiteral("a"));
    cell(QStringLiteral("b"));
    layout.EndRow(1);
    define({3000});
    cell(QStringLiteral("wide"));
    layout.EndRow(1);
    QVERIFY(layout.IsOpen());

    QTextDocument document;
    QTextCursor cursor(&document);
    layout.Build(cursor);
    QVERIFY(!layout.IsOpen());
    const QList<QTextTable *> built = Tables(document.rootFrame());
    QCOMPARE(built.size(), 1);
    QCOMPARE(Cells(built[0]), QStringLiteral("0,0 1x1 a | 0,1 1x1 b | 1,0 1x2 wide"));
    QCOMPARE(cursor.position(), built[0]->lastPosition() + 1);
}

// Rows whose edges all differ would make a grid of the square of their
// cells: they go on in tables of their own, each in proportion, and every
// cell's text is there in order.
void TestRtfTable::gridStaysInProportion()
{
    QByteArray rtf = "{\\rtf1 x\\par";
    QStringList expected;
    const int rows = 200;
    for (int row = 0; row < rows; ++row) {
        rtf += "\\trowd";
        for (int cell = 1; cell <= 3; ++cell)
            rtf += "\\cellx" + QByteArray::number(cell * (1000 + 7 * row));
        rtf += "\\intbl r" + QByteArray::number(row) + "\\cell\\cell\\cell\\row";
        expected << QStringLiteral("r%1").arg(row);
    }
    QTextDocument document;
    ReadRtf(rtf + "\\pard y}", &document);
    const QList<QTextTable *> tables = Tables(document.rootFrame());
    QVERIFY(tables.size() > 1);
    QStringList found;
    qsizetype gridCells = 0;
    for (QTextTable *table : tables) {
        gridCells += qsizetype(table->rows()) * table->columns();
        for (int row = 0; row < table->rows(); ++row)
            found << CellText(table->cellAt(row, 0));
    }
    QCOMPARE(found, expected);
    QVERIFY2(gridCells <= qsizetype(4) * 3 * rows + 256 * tables.size(),
             qPrintable(QString::number(gridCells)));
}

// Qt lays a cell that spans rows out again for each row it spans: a merge
// down the whole table that takes a paragraph from every row took time in
// the square of the rows. Such a merge goes on in cells of their own, each
// row's text kept in order; a merge of empty cells spans all its rows.
void TestRtfTable::mergesDownStayInProportion()
{
    constexpr int rows = 2000;
    const auto merged = [](const QByteArray &text) {
        QByteArray rtf = "{\\rtf1 \\trowd\\clvmgf\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row";
        for (int row = 1; row < rows; ++row)
            rtf += "\\trowd\\clvmrg\\cellx1000\\cellx2000\\intbl " + text + "\\cell b\\cell\\row";
        return rtf + "\\pard end\\par}";
    };
    QTextDocument document;
    ReadRtf(merged("a"), &document);
    QList<QTextTable *> tables = Tables(document.rootFrame());
    QCOMPARE(tables.size(), 1);
    QTextTable *table = tables.front();
    QCOMPARE(table->rows(), rows);
    QStringList column;
    qint64 work = 0; // rows a cell spans times its paragraphs, summed
    qint64 paragraphs = 0;
    for (int row = 0; row < rows; row += table->cellAt(row, 0).rowSpan()) {
        const QTextTableCell cell = table->cellAt(row, 0);
        const QString text = CellText(cell);
        column << text;
        const qint64 own = text.count(QLatin1Char('/')) + 1;
        work += own * cell.rowSpan();
        paragraphs += own;
    }
    QCOMPARE(column.join(QLatin1Char('/')), QStringList(rows, QStringLiteral("a")).join(QLatin1Char('/')));
    QCOMPARE(paragraphs, qint64(rows));
    QVERIFY2(work <= 32 * qint64(rows), qPrintable(QString::number(work)));

    ReadRtf(merged(QByteArray()), &document);
    tables = Tables(document.rootFrame());
    QCOMPARE(tables.size(), 1);
    QCOMPARE(tables.front()->cellAt(0, 0).rowSpan(), rows);
}

// A file LibreOffice wrote: a vertical merge, a row whose merged cell is
// one wide cell, cell shading, hairline borders, a table nested in a cell.
void TestRtfTable::writerFile()
{
    QFile file(QFINDTESTDATA("data/rtf/tables-writer.rtf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument document;
    ReadRtf(file.readAll(), &document);
    const QList<QTextTable *> tables = Tables(document.rootFrame());
    QCOMPARE(tables.size(), 2);
    QCOMPARE(Cells(tables[0]),
             QStringLiteral("0,0 1x1 Name | 0,1 1x1 HP | 0,2 1x1 Gear | 1,0 1x1 Aria | 1,1 1x1 "
                            "12 | 1,2 2x1 Shared tent | 2,0 1x1 Brom | 2,1 1x1 9 | 3,0 1x2 Gold "
                            "in the chest | 3,2 1x1 250 gp"));
    QCOMPARE(CellFormatAt(document, QStringLiteral("Gold")).background().color(), QColor(0xff, 0xe0, 0xa0));
    QCOMPARE(CellFormatAt(document, QStringLiteral("Name")).background().color(), QColor(0xc0, 0xd8, 0xf0));
    QCOMPARE(CellFormatAt(document, QStringLiteral("Aria")).leftBorder(), 1.0);
    // The spell list has no borders in the file.
    QCOMPARE(CellFormatAt(document, QStringLiteral("Sleep")).topBorder(), 0.0);
    const QTextCursor inner = document.find(QStringLiteral("in B"));
    QVERIFY(inner.currentTable());
    QVERIFY(inner.currentTable() != tables[1]);
    QCOMPARE(int(inner.blockFormat().alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignRight));
}

namespace {

// How deep tables stand in tables below `frame`.
int TableDepth(const QTextFrame *frame)
{
    int deepest = 0;
    for (const QTextFrame *child : frame->childFrames())
        deepest = std::max(deepest, TableDepth(child) + (qobject_cast<const QTextTable *>(child) ? 1 : 0));
    return deepest;
}

} // namespace

void TestRtfTable::deepNestingStopsAtFourLevels_data()
{
    QTest::addColumn<int>("level"); // the \itap of the innermost text
    QTest::addColumn<int>("depth"); // the tables built around it
    QTest::newRow("three levels nested in the outer table") << 4 << 4;
    QTest::newRow("six levels go on at the fourth") << 6 << 4;
    QTest::newRow("a thousand levels go on at the fourth") << 1000 << 4;
}

// Qt lays each nested table out several times over at every level, so
// the work grows as a power of the depth: deeper tables go on at the
// fourth level, their text kept.
void TestRtfTable::deepNestingStopsAtFourLevels()
{
    QFETCH(int, level);
    QFETCH(int, depth);
    QByteArray rtf = "{\\rtf1\\trowd\\cellx9000\\pard\\intbl";
    for (int k = 2; k <= level; ++k)
        rtf += "\\itap" + QByteArray::number(k) + " x" + QByteArray::number(k) + "\\nestcell";
    for (int k = level; k >= 2; --k)
        rtf += "\\itap" + QByteArray::number(k) + "{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}";
    rtf += "\\itap1 \\cell\\row}";
    QTextDocument document;
    ReadRtf(rtf, &document);
    QCOMPARE(TableDepth(document.rootFrame()), depth);
    const QString text = document.toRawText();
    for (int k = 2; k <= level; ++k)
        QVERIFY2(text.contains(QStringLiteral("x%1").arg(k)), qPrintable(QString::number(k)));
}

QTEST_MAIN(TestRtfTable)
#include "tst_rtftable.moc"
