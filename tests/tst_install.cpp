// What `cmake --install` puts on a system, checked the way a desktop reads it:
// the menu entry must start the installed program with the installed icon,
// and the software-centre entry must name that menu entry.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <map>

namespace {

const QString kAppId = QStringLiteral(KESTRUM_APP_ID);

QString DesktopEntryPath()
{
    return QStringLiteral("share/applications/%1.desktop").arg(kAppId);
}

QString MetainfoPath()
{
    return QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId);
}

// Runs a program to its end; its output goes into the test log on failure.
struct Run
{
    int exitCode = -1;
    QString output;
};

Run RunProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("did not finish: ") + process.errorString();
        return run;
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

// The keys of the [Desktop Entry] group.
std::map<QString, QString> ReadDesktopEntry(const QString &path)
{
    std::map<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inEntry && equals > 0 && !line.startsWith(QLatin1Char('#')))
            keys[line.left(equals).trimmed()] = line.mid(equals + 1).trimmed();
    }
    return keys;
}

// The text of each top-level element of a metainfo file, with the element's
// `type` attribute after a colon when it has one ("launchable:desktop-id").
std::map<QString, QString> ReadMetainfo(const QString &path)
{
    std::map<QString, QString> elements;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return elements;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("component"))
        return elements;
    while (xml.readNextStartElement()) {
        QString key = xml.name().toString();
        const QStringView type = xml.attributes().value(QLatin1String("type"));
        if (!type.isEmpty())
            key += QLatin1Char(':') + type.toString();
        if (key == QLatin1String("provides")) {
            while (xml.readNextStartElement())
                elements[QStringLiteral("provides/") + xml.name().toString()] = xml.readElementText();
        } else if (key == QLatin1String("releases")) {
            // The newest release comes first.
            if (xml.readNextStartElement())
                elements[QStringLiteral("release")]
                    = xml.attributes().value(QLatin1String("version")).toString();
            xml.skipCurrentElement();
            xml.skipCurrentElement();
        } else {
            elements[key] = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        }
    }
    if (xml.hasError())
        elements[QStringLiteral("error")] = xml.errorString();
    return elements;
}

} // namespace

class tst_Install : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installTreeHoldsFile_data();
    void installTreeHoldsFile();
    void desktopEntryPassesValidator();
    void desktopEntryStartsInstalledProgram();
    void metainfoPassesValidator();
    void metainfoDescribesInstalledEntry();

private:
    QString installed(const QString &relative) const { return prefix.filePath(relative); }
    void validate(const QString &tool, const QStringList &arguments);

    QTemporaryDir prefix;
};

void tst_Install::initTestCase()
{
    QVERIFY(prefix.isValid());
    const Run run = RunProgram(QStringLiteral(KESTRUM_CMAKE_COMMAND),
                               {QStringLiteral("--install"), QStringLiteral(KESTRUM_BUILD_DIR),
                                QStringLiteral("--prefix"), prefix.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

void tst_Install::installTreeHoldsFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("iconSize"); // a PNG icon's width and height

    QTest::newRow("the program") << QStringLiteral("bin/kestrum") << true << 0;
    QTest::newRow("the menu entry") << DesktopEntryPath() << false << 0;
    QTest::newRow("the icon in the hicolor theme")
        << QStringLiteral("share/icons/hicolor/scalable/apps/kestrum.svg") << false << 0;
    for (const int size : {32, 48, 128, 256}) {
        QTest::addRow("the %dx%d icon", size, size)
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/kestrum.png").arg(size) << false << size;
    }
    QTest::newRow("the software-centre entry") << MetainfoPath() << false << 0;
    QTest::newRow("the manual page") << QStringLiteral("share/man/man6/kestrum.6") << false << 0;
    QTest::newRow("the licence") << QStringLiteral("share/doc/kestrum/copyright") << false << 0;
}

void tst_Install::installTreeHoldsFile()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    QFETCH(int, iconSize);

    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile(), qPrintable(path));
    QVERIFY(file.size() > 0);
    QCOMPARE(file.isExecutable(), executable);
    if (iconSize > 0)
        QCOMPARE(QImage(file.filePath()).size(), QSize(iconSize, iconSize));
}

void tst_Install::validate(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        QSKIP(qPrintable(tool + QStringLiteral(" is not installed (scripts/deps.sh --dev installs it)")));
    const Run run = RunProgram(program, arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

void tst_Install::desktopEntryPassesValidator()
{
    validate(QStringLiteral("desktop-file-validate"), {installed(DesktopEntryPath())});
}

void tst_Install::desktopEntryStartsInstalledProgram()
{
    std::map<QString, QString> entry = ReadDesktopEntry(installed(DesktopEntryPath()));
    QCOMPARE(entry[QStringLiteral("Type")], QStringLiteral("Application"));
    QCOMPARE(entry[QStringLiteral("Name")], QStringLiteral("Kestrum"));
    QVERIFY(!entry[QStringLiteral("Comment")].isEmpty());

    // The program takes no command line, so the entry passes it no file and
    // claims no file type.
    const QString exec = entry[QStringLiteral("Exec")];
    QCOMPARE(exec, QStringLiteral("kestrum"));
    QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + exec)).isExecutable());
    QCOMPARE(entry.count(QStringLiteral("MimeType")), size_t(0));

    const QStringList categories
        = entry[QStringLiteral("Categories")].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVERIFY(categories.contains(QStringLiteral("Game")));
    QVERIFY(categories.contains(QStringLiteral("RolePlaying")));

    const QString icon = installed(
        QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(entry[QStringLiteral("Icon")]));
    QImageReader reader(icon);
    reader.setScaledSize(QSize(48, 48));
    QVERIFY2(!reader.read().isNull(), qPrintable(icon + QStringLiteral(": ") + reader.errorString()));
}

void tst_Install::metainfoPassesValidator()
{
    validate(QStringLiteral("appstreamcli"),
             {QStringLiteral("validate"), QStringLiteral("--no-net"), installed(MetainfoPath())});
}

void tst_Install::metainfoDescribesInstalledEntry()
{
    std::map<QString, QString> component = ReadMetainfo(installed(MetainfoPath()));
    QCOMPARE(component[QStringLiteral("error")], QString());
    QCOMPARE(component[QStringLiteral("id")], kAppId);
    QCOMPARE(component[QStringLiteral("name")], QStringLiteral("Kestrum"));

    const QString launchable = component[QStringLiteral("launchable:desktop-id")];
    QCOMPARE(launchable, QFileInfo(DesktopEntryPath()).fileName());
    QCOMPARE(component[QStringLiteral("provides/binary")], QStringLiteral("kestrum"));
    // A software centre shows this as the version it installs.
    QCOMPARE(component[QStringLiteral("release")], QStringLiteral(KESTRUM_VERSION));

    // The licence the software centre shows is the one that is installed.
    QCOMPARE(component[QStringLiteral("project_license")], QStringLiteral("MIT"));
    QFile licence(installed(QStringLiteral("share/doc/kestrum/copyright")));
    QVERIFY(licence.open(QIODevice::ReadOnly));
    QCOMPARE(licence.readLine().trimmed(), QByteArray("MIT License"));
}

QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
