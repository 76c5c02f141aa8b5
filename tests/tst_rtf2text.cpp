#include "tests/wmfwriter.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// rtf2text prints what File > save would write after File > open.
class tst_Rtf2Text : public QObject
{
    Q_OBJECT

private slots:
    void printsTheSavedBytes_data();
    void printsTheSavedBytes();
    void failsWithItsReason_data();
    void failsWithItsReason();
    void tallNotesAreRefusedAtOnce_data();
    void tallNotesAreRefusedAtOnce();
    void profileTellsEachPhaseAfterTheSameText();

private:
    QTemporaryDir dir;
};

void tst_Rtf2Text::printsTheSavedBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("a note file comes back byte for byte")
        << QByteArray("Orcs\r\nGold \xE2\x82\xAC 12\r\n") << QByteArray("Orcs\r\nGold \xE2\x82\xAC 12\r\n");
    QTest::newRow("Windows-1252 text is written as UTF-8 with CR LF")
        << QByteArray("caf\xE9\nna\xEFve") << QByteArray("caf\xC3\xA9\r\nna\xC3\xAFve\r\n");
    QTest::newRow("an empty file prints nothing") << QByteArray() << QByteArray();
    QTest::newRow("a run too long to wrap at words")
        << "a " + QByteArray(20000, 'x') << "a " + QByteArray(20000, 'x') + "\r\n";
    QTest::newRow("RTF is read as rich text, formatting left out") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 Hello \\b bold\\b0\\par "
        "caf\\'e9}") << QByteArray("Hello bold\r\ncaf\xC3\xA9\r\n");
}

void tst_Rtf2Text::printsTheSavedBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, printed);
    const QString name = dir.filePath(QStringLiteral("input"));
    QFile input(name);
    QVERIFY(input.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(input.write(file), file.size());
    input.close();

    QProcess tool;
    tool.start(QStringLiteral(RTF2TEXT_BINARY), {name});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(tool.readAllStandardOutput(), printed);
}

void tst_Rtf2Text::failsWithItsReason_data()
{
    QTest::addColumn<QByteArray>("file"); // what the file holds; no file where null
    QTest::addColumn<QByteArray>("reason"); // in the error output
    QTest::newRow("a file that cannot be read") << QByteArray() << QByteArray("No such file or directory");
    QTest::newRow("more lines than the notes box takes, refused before it is built")
        << QByteArray(500'001, '\n') << QByteArray("paragraphs");
}

void tst_Rtf2Text::failsWithItsReason()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, reason);
    const QString name = dir.filePath(QStringLiteral("input.rtf"));
    QFile::remove(name);
    if (!file.isNull()) {
        QFile input(name);
        QVERIFY(input.open(QIODevice::WriteOnly));
        QCOMPARE(input.write(file), file.size());
    }
    QProcess tool;
    tool.start(QStringLiteral(RTF2TEXT_BINARY), {name});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QVERIFY(tool.exitCode() != 0);
    QCOMPARE(tool.readAllStandardOutput(), QByteArray());
    const QByteArray error = tool.readAllStandardError();
    QVERIFY2(error.contains(reason), error.constData());
}

// Notes too tall for the box (a paragraph past some 8 million pixels, a
// note past the box's page) hung the window in its first layout. rtf2text
// takes the window's path: each is refused, quickly, and a tall note that
// fits is laid out to its end.
void tst_Rtf2Text::tallNotesAreRefusedAtOnce_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("outcome"); // in the error output, or the text printed
    const QByteArray frame
        = "{\\pict\\wmetafile8\\picw2540000\\pich2540000\\picwgoal300000\\pichgoal300000 0100}";
    QTest::newRow("letters an inch apart in lines 22 inches high")
        << "\\pard\\sl31680{\\expndtw1440 " + QByteArray(12000, 'x') + "}\\par" << QByteArray("too tall");
    QTest::newRow("the same letters in runs between plain ones")
        << "\\pard\\sl31680 " + QByteArray("y{\\expndtw1440 xxxxxxxxxx}").repeated(1200) + "\\par"
        << QByteArray("too tall");
    QTest::newRow("500 frames 20,000 pixels high in a paragraph")
        << frame.repeated(500) << QByteArray("too tall");
    QTest::newRow("2,000 such frames, a paragraph each")
        << (frame + "\\par\n").repeated(2000) << QByteArray("too long");
    QTest::newRow("8,000 empty paragraphs with 22 inches above and below")
        << QByteArray("\\pard\\sb31680\\sa31680\\par\n").repeated(8000) << QByteArray("too long");
    QTest::newRow("15,000 lines 22 inches high")
        << QByteArray("\\pard\\sl31680 x\\par\n").repeated(15000) << QByteArray("too long");
    QTest::newRow("tabs to a stop past the box, a line each")
        << "\\pard\\sl31680\\tx31680 " + QByteArray("x\\tab ").repeated(2000) << QByteArray("too tall");
    QTest::newRow("a cell a pixel wide of letters in lines 22 inches high")
        << "\\trowd\\cellx15\\pard\\intbl\\sl-31680 " + QByteArray(6000, 'x') + "\\cell\\row"
        << QByteArray("too tall");
    QTest::newRow("the same in a table nested in a wide cell")
        << "\\trowd\\cellx4000\\pard\\intbl\\itap2\\sl-31680 " + QByteArray(6000, 'x')
            + "\\nestcell{\\*\\nesttableprops\\trowd\\cellx15\\nestrow}\\pard\\intbl\\cell\\row"
        << QByteArray("too tall");
    const QByteArray brokenLines = "\\pard\\sl-31680 x" + QByteArray("\\line x").repeated(849) + "\\par\n";
    QTest::newRow("4,250 lines 22 inches high, ended by line breaks, open")
        << brokenLines.repeated(5) << ("x" + QByteArray("\r\nx").repeated(849) + "\r\n").repeated(5);
    QTest::newRow("1,000 lines 22 inches high open")
        << QByteArray("\\pard\\sl31680 x\\par\n").repeated(1000) << QByteArray("x\r\n").repeated(1000);
}

void tst_Rtf2Text::tallNotesAreRefusedAtOnce()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, outcome);
    const QString name = dir.filePath(QStringLiteral("tall.rtf"));
    QFile input(name);
    QVERIFY(input.open(QIODevice::WriteOnly | QIODevice::Truncate));
    input.write("{\\rtf1\\ansi " + body + "}");
    input.close();
    QProcess tool;
    tool.start(QStringLiteral(RTF2TEXT_BINARY), {name});
    QVERIFY2(tool.waitForFinished(60000), "rtf2text still laying the note out after a minute");
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    if (tool.exitCode() == 0)
        QCOMPARE(tool.readAllStandardOutput(), outcome);
    else
        QVERIFY2(tool.readAllStandardError().contains(outcome), outcome.constData());
}

// --profile prints the same text, then a line a phase on the error stream,
// each with the counts that drive it: two fonts, a table of three cells
// (two of its four merged), a metafile of eight records.
void tst_Rtf2Text::profileTellsEachPhaseAfterTheSameText()
{
    const QString name = dir.filePath(QStringLiteral("profiled.rtf"));
    QFile input(name);
    QVERIFY(input.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray metafile = WmfWriter()
                                    .Window(0, 0, 100, 100)
                                    .Paint(qRgb(200, 0, 0))
                                    .Rect(WmfRecord::Rectangle, 10, 10, 90, 90)
                                    .Bytes()
                                    .toHex();
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
                           "\\f0 Orcs\\par\\f1 Gold {\\pict\\wmetafile8\\picwgoal300\\pichgoal300 "
        + metafile
        + "}\\par"
          "\\trowd\\cellx2000\\cellx4000\\clmgf\\cellx6000\\clmrg\\cellx8000"
          "\\intbl a\\cell b\\cell merged\\cell\\cell\\row}";
    QCOMPARE(input.write(rtf), rtf.size());
    input.close();
    const auto run = [&](const QStringList &arguments) {
        QProcess tool;
        tool.start(QStringLiteral(RTF2TEXT_BINARY), arguments);
        if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::pair<QByteArray, QByteArray>("rtf2text failed", tool.readAllStandardError());
        return std::pair(tool.readAllStandardOutput(), tool.readAllStandardError());
    };
    const auto [plain, quiet] = run({name});
    const auto [text, told] = run({QStringLiteral("--profile"), name});
    QCOMPARE(text, plain);
    QCOMPARE(plain, QByteArray("Orcs\r\nGold \r\na\tb\tmerged\r\n\r\n"));
    QVERIFY(!quiet.contains("rtf2text:"));

    QByteArrayList phases;
    for (const QByteArray &line : told.split('\n')) {
        if (line.startsWith("rtf2text: "))
            phases << line;
    }
    // Orcs, Gold, a block for each of the table's four cells, the one after it.
    const QString paragraphs = QStringLiteral("6 paragraphs");
    const QString ms = QStringLiteral("\\d+\\.\\d ms");
    const QStringList expected = {
        QStringLiteral("read %1 \\(shape check %1, pictures %1\\): %2 bytes, 1 pictures, 8 metafile records")
            .arg(ms)
            .arg(rtf.size()),
        QStringLiteral("build %1: %2, 3 cells, 2 fonts, 1 pictures").arg(ms, paragraphs),
        QStringLiteral("estimate %1: %2, 3 cells").arg(ms, paragraphs),
        QStringLiteral("hand-over %1: %2").arg(ms, paragraphs),
        QStringLiteral("layout %1: %2, 3 cells, 2 fonts, 1 pictures, [1-9]\\d* px tall").arg(ms, paragraphs),
        QStringLiteral("first paint %1: %2, 1 pictures in sight").arg(ms, paragraphs),
    };
    QCOMPARE(phases.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QRegularExpression line(QStringLiteral("^rtf2text: %1$").arg(expected[i]));
        QVERIFY2(line.match(QString::fromUtf8(phases[i])).hasMatch(), phases[i].constData());
    }
}

QTEST_GUILESS_MAIN(tst_Rtf2Text)
#include "tst_rtf2text.moc"
