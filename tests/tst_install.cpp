// What `cmake --install` puts on a system, checked the way a desktop reads it:
// the menu entry must start the installed program with the installed icon,
// the software-centre entry must name that menu entry, and the manual page,
// changelog and copyright notice must be as Debian installs them.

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

const QString kProgramPath = QStringLiteral("games/kestrum");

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
        } else if (key == QLatin1String("keywords")) {
            QStringList keywords;
            while (xml.readNextStartElement())
                keywords << xml.readElementText();
            elements[key] = keywords.join(QLatin1Char(';'));
        } else if (key == QLatin1String("releases")) {
            // The newest release comes first.
            if (xml.readNextStartElement()) {
                elements[QStringLiteral("release")]
                    = xml.attributes().value(QLatin1String("version")).toString();
                while (xml.readNextStartElement()) {
                    elements[QStringLiteral("release/") + xml.name().toString()]
                        = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
                }
            }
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
    void documentIsCompressedReproducibly_data();
    void documentIsCompressedReproducibly();
    void copyrightIsMachineReadable();
    void desktopEntryPassesValidator();
    void desktopEntryStartsInstalledProgram();
    void desktopEntryQuotesProgramPath();
    void searchWordFindsProgram_data();
    void searchWordFindsProgram();
    void metainfoPassesValidator();
    void metainfoDescribesInstalledEntry();

private:
    QString installed(const QString &relative) const { return prefix.filePath(relative); }
    void validate(const QString &tool, const QStringList &arguments);

    QTemporaryDir prefix;
};

namespace {

Run Install(const QString &prefix)
{
    return RunProgram(
        QStringLiteral(KESTRUM_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(KESTRUM_BUILD_DIR), QStringLiteral("--prefix"), prefix});
}

} // namespace

void tst_Install::initTestCase()
{
    QVERIFY(prefix.isValid());
    const Run run = Install(prefix.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

void tst_Install::installTreeHoldsFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("iconSize"); // a PNG icon's width and height

    QTest::newRow("the program") << kProgramPath << true << 0;
    QTest::newRow("the menu entry") << DesktopEntryPath() << false << 0;
    QTest::newRow("the icon in the hicolor theme")
        << QStringLiteral("share/icons/hicolor/scalable/apps/kestrum.svg") << false << 0;
    for (const int size : {32, 48, 128, 256}) {
        QTest::addRow("the %dx%d icon", size, size)
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/kestrum.png").arg(size) << false << size;
    }
    QTest::newRow("the software-centre entry") << MetainfoPath() << false << 0;
    QTest::newRow("the manual page") << QStringLiteral("share/man/man6/kestrum.6.gz") << false << 0;
    QTest::newRow("the changelog") << QStringLiteral("share/doc/kestrum/changelog.gz") << false << 0;
    QTest::newRow("the copyright notice") << QStringLiteral("share/doc/kestrum/copyright") << false << 0;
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

// Debian installs manual pages and changelogs compressed with `gzip -9n`: no
// file name or time stamp in the header, so equal sources give equal bytes.
void tst_Install::documentIsCompressedReproducibly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("firstLine");

    QTest::newRow("manual page in section 6")
        << QStringLiteral("share/man/man6/kestrum.6.gz") << QByteArray(".TH KESTRUM 6 ");
    // The changelog's newest entry is the version being installed.
    QTest::newRow("changelog of this version")
        << QStringLiteral("share/doc/kestrum/changelog.gz") << QByteArray("kestrum (" KESTRUM_VERSION ") ");
}

void tst_Install::documentIsCompressedReproducibly()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, firstLine);

    QFile file(installed(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(10);
    QCOMPARE(header.left(3), QByteArray("\x1f\x8b\x08")); // gzip, deflate
    const char nameFlag = 0x08;
    QVERIFY2(!(header.at(3) & nameFlag), "the header holds a file name");
    QCOMPARE(header.mid(4, 4), QByteArray(4, '\0')); // no time stamp
    QCOMPARE(header.at(8), '\x02'); // compressed at the highest level

    const Run run = RunProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), file.fileName()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.output.toUtf8().startsWith(firstLine), qPrintable(run.output.left(80)));
}

// The copyright notice in Debian's machine-readable format, with the licence
// the software-centre entry names (the MIT licence, which Debian calls Expat).
void tst_Install::copyrightIsMachineReadable()
{
    QFile file(installed(QStringLiteral("share/doc/kestrum/copyright")));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.startsWith(
        QLatin1String("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    QVERIFY(text.contains(QLatin1String("\nFiles: *\nCopyright: 2026 The Kestrum developers\n")));
    QVERIFY(text.contains(QLatin1String("\nLicense: Expat\n Permission is hereby granted, free of charge,")));
    // Each line of the licence text is indented; its blank lines are " .".
    const qsizetype licence = text.indexOf(QLatin1String("\nLicense: Expat\n"));
    QStringList lines = text.mid(licence + 16).split(QLatin1Char('\n'));
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    lines.removeLast();
    QVERIFY(lines.contains(QLatin1String(" .")));
    for (const QString &line : lines)
        QVERIFY2(line.startsWith(QLatin1Char(' ')) && line.trimmed() != QString(), qPrintable(line));
    QVERIFY(lines.last().endsWith(QLatin1String("SOFTWARE.")));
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
    // The entry names the program by its installed path, so it starts whatever
    // the user's search path holds.
    QCOMPARE(entry[QStringLiteral("Exec")], installed(kProgramPath));
    QVERIFY(QFileInfo(entry[QStringLiteral("Exec")]).isExecutable());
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

// A launcher splits an Exec line at spaces and expands % and $: a program path
// holding them is quoted and escaped as the desktop entry format says.
void tst_Install::desktopEntryQuotesProgramPath()
{
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString odd = parent.filePath(QStringLiteral("Tabletop $HOME 100% \"games\""));
    const Run run = Install(odd);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));

    const QString entryPath = QDir(odd).filePath(DesktopEntryPath());
    std::map<QString, QString> entry = ReadDesktopEntry(entryPath);
    // Quoted: " and $ take a backslash; then, as the value is a string, every
    // backslash is doubled; and % is written %%.
    const QString quoted
        = parent.path() + QStringLiteral(R"(/Tabletop \\$HOME 100%% \\"games\\"/games/kestrum)");
    QCOMPARE(entry[QStringLiteral("Exec")], QLatin1Char('"') + quoted + QLatin1Char('"'));
    validate(QStringLiteral("desktop-file-validate"), {entryPath});
}

// Software centres search the software-centre entry's keywords, or, when it
// has none, the menu entry's: either way these words find the program.
void tst_Install::searchWordFindsProgram_data()
{
    QTest::addColumn<QString>("word");
    for (const char *word : {"dice", "RPG", "role-playing", "character", "D&D", "Zarnith", "notes"})
        QTest::newRow(word) << QString::fromUtf8(word);
}

void tst_Install::searchWordFindsProgram()
{
    QFETCH(QString, word);
    std::map<QString, QString> component = ReadMetainfo(installed(MetainfoPath()));
    std::map<QString, QString> entry = ReadDesktopEntry(installed(DesktopEntryPath()));
    const QString keywords = component.count(QStringLiteral("keywords")) != 0
        ? component[QStringLiteral("keywords")]
        : entry[QStringLiteral("Keywords")];
    QVERIFY2(keywords.split(QLatin1Char(';')).contains(word), qPrintable(keywords));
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
    // A software centre shows this as the version it installs, with what is new in it.
    QCOMPARE(component[QStringLiteral("release")], QStringLiteral(KESTRUM_VERSION));
    QVERIFY(!component[QStringLiteral("release/description")].isEmpty());
    QCOMPARE(component[QStringLiteral("project_license")], QStringLiteral("MIT"));
}

QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
