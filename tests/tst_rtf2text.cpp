#include <QProcess>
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

QTEST_GUILESS_MAIN(tst_Rtf2Text)
#include "tst_rtf2text.moc"
