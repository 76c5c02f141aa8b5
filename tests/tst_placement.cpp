// Every window shows whole on the screen: a window whose twips would put any
// of its frame past the screen's available area is moved just enough to show
// whole, and one that fits stands exactly where its twips put it. Each
// screen is a run of the placement probe of its own.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <map>

namespace {

struct Placement
{
    QRect available;
    std::map<QString, QRect> client; // by window
    std::map<QString, QRect> frame;
};

// Client areas on the screen, in twips, as the windows are laid out.
const std::map<QString, QRect> kTwips = {
    {QStringLiteral("Kestrum"), QRect(1140, 1800, 4470, 6015)},
    {QStringLiteral("Kestrum2"), QRect(1125, 1545, 2160, 2580)},
    {QStringLiteral("Kestrum3"), QRect(3390, 1545, 2160, 2580)},
    {QStringLiteral("dieabout"), QRect(2670, 1995, 6090, 2670)},
};

// At 96 dots per inch, 15 twips to a pixel.
QRect Pixels(const QRect &twips)
{
    const auto px = [](int t) { return int(std::lround(t / 15.0)); };
    return {px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())};
}

QString Text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool Parse(const QByteArray &output, Placement *placement, QString *error)
{
    for (const QString &line : QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() != 6) {
            *error = QStringLiteral("unreadable probe line: ") + line;
            return false;
        }
        const QRect rect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
        if (f[0] == QLatin1String("screen"))
            placement->available = rect;
        else if (f[1] == QLatin1String("client"))
            placement->client[f[0]] = rect;
        else
            placement->frame[f[0]] = rect;
    }
    return true;
}

bool Probe(const QString &platform, const QString &factor, Placement *placement, QString *error)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(KESTRUM_PLACEMENT_PROBE), QStringList());
    if (!probe.waitForFinished(120000) || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0) {
        *error = QStringLiteral("probe failed on %1 at factor %2: %3")
                     .arg(platform, factor, QString::fromLocal8Bit(probe.readAllStandardError()));
        return false;
    }
    return Parse(probe.readAllStandardOutput(), placement, error);
}

bool OnX11()
{
    return qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb");
}

// Whether a run on one axis lies within the area's run, and whether it
// starts or ends at the area's edge.
bool Within(int start, int length, int areaStart, int areaLength)
{
    return start >= areaStart && start + length <= areaStart + areaLength;
}

bool AtEdge(int start, int length, int areaStart, int areaLength)
{
    return start == areaStart || start + length == areaStart + areaLength;
}

} // namespace

class tst_Placement : public QObject
{
    Q_OBJECT

private slots:
    void windowsShowWhole_data();
    void windowsShowWhole();

private:
    QTemporaryDir scratch;
    QString offscreen(const QString &name, const QRect &screen);
};

// An offscreen platform with one screen of the given place and size; its
// windows have a frame two pixels wide.
QString tst_Placement::offscreen(const QString &name, const QRect &screen)
{
    const QJsonObject config {
        {QStringLiteral("screens"),
         QJsonArray {QJsonObject {
             {QStringLiteral("name"), name},
             {QStringLiteral("x"), screen.x()},
             {QStringLiteral("y"), screen.y()},
             {QStringLiteral("width"), screen.width()},
             {QStringLiteral("height"), screen.height()},
             {QStringLiteral("logicalDpi"), 96},
             {QStringLiteral("logicalBaseDpi"), 96},
             {QStringLiteral("dpr"), 1.0},
         }}},
    };
    const QString path = scratch.filePath(name + QStringLiteral(".json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(config).toJson()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return QStringLiteral("offscreen:configfile=") + path;
}

void tst_Placement::windowsShowWhole_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QStringList>("moved"); // the windows that do not fit as laid out

    const QStringList none;
    const QString main = QStringLiteral("Kestrum");
    if (OnX11()) {
        // 1280 x 1024, with openbox's frames.
        const QString xcb = QStringLiteral("xcb");
        QTest::newRow("window manager, 1x") << xcb << QStringLiteral("1") << none;
        QTest::newRow("window manager, 2x") << xcb << QStringLiteral("2") << QStringList {main};
        return;
    }
    const QRect large(0, 0, 1280, 1024);
    QTest::newRow("1280x1024, 1x") << offscreen(QStringLiteral("large"), large) << QStringLiteral("1")
                                   << none;
    // The main window's bottom would be at 1042 px.
    QTest::newRow("1280x1024, 2x") << offscreen(QStringLiteral("large"), large) << QStringLiteral("2")
                                   << QStringList {main};
    QTest::newRow("640x480") << offscreen(QStringLiteral("short"), QRect(0, 0, 640, 480))
                             << QStringLiteral("1") << QStringList {main};
    // A screen whose area starts right of and below some windows' places.
    QTest::newRow("starting at 100,100")
        << offscreen(QStringLiteral("offset"), QRect(100, 100, 1280, 1024)) << QStringLiteral("1")
        << QStringList {main, QStringLiteral("Kestrum2")};
    // Narrower than the about window: its left edge shows.
    QTest::newRow("400x600") << offscreen(QStringLiteral("narrow"), QRect(0, 0, 400, 600))
                             << QStringLiteral("1") << QStringList {QStringLiteral("dieabout")};
}

void tst_Placement::windowsShowWhole()
{
    QFETCH(QString, platform);
    QFETCH(QString, factor);
    QFETCH(QStringList, moved);

    Placement placement;
    QString error;
    QVERIFY2(Probe(platform, factor, &placement, &error), qPrintable(error));
    const QRect area = placement.available;
    QVERIFY(!area.isEmpty());
    for (const auto &[window, twips] : kTwips) {
        QVERIFY2(placement.client.count(window) && placement.frame.count(window), qPrintable(window));
        const QRect laidOut = Pixels(twips);
        const QRect client = placement.client[window];
        const QRect frame = placement.frame[window];
        const QString seen = QStringLiteral("%1: client %2 (laid out at %3), frame %4, screen %5")
                                 .arg(window, Text(client), Text(laidOut), Text(frame), Text(area));
        QVERIFY2(client.size() == laidOut.size(), qPrintable(seen));
        if (!moved.contains(window)) {
            QVERIFY2(client == laidOut, qPrintable(seen));
            continue;
        }
        QVERIFY2(client != laidOut, qPrintable(seen));
        // On each axis the frame lies within the area, or, longer than the
        // area, starts where it starts; and it moved only as far as to
        // meet the area's edge.
        const bool wide = frame.width() > area.width();
        const bool tall = frame.height() > area.height();
        QVERIFY2(wide ? frame.x() == area.x() : Within(frame.x(), frame.width(), area.x(), area.width()),
                 qPrintable(seen));
        QVERIFY2(tall ? frame.y() == area.y() : Within(frame.y(), frame.height(), area.y(), area.height()),
                 qPrintable(seen));
        QVERIFY2(client.x() == laidOut.x() || AtEdge(frame.x(), frame.width(), area.x(), area.width()),
                 qPrintable(seen));
        QVERIFY2(client.y() == laidOut.y() || AtEdge(frame.y(), frame.height(), area.y(), area.height()),
                 qPrintable(seen));
    }
}

QTEST_GUILESS_MAIN(tst_Placement)
#include "tst_placement.moc"
