// Display scaling keeps every window's twips layout in proportion: at
// QT_SCALE_FACTOR=2 each control lies at twice the device pixels it lies at
// without scaling, to within the pixel that rounding may move it.

#include <QProcess>
#include <QRect>
#include <QTest>

#include <cmath>
#include <map>

namespace {

using Layout = std::map<QString, QRect>; // "window control" -> device pixels

// Runs the probe under one scale factor; an empty layout and a message when
// it fails.
Layout ProbeLayout(const QString &factor, QString *error)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(KESTRUM_GEOMETRY_PROBE), QStringList());
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0) {
        *error = QStringLiteral("probe failed at factor %1: %2")
                     .arg(factor, QString::fromLocal8Bit(probe.readAllStandardError()));
        return {};
    }
    Layout layout;
    const QStringList lines
        = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() != 6) {
            *error = QStringLiteral("unreadable probe line: ") + line;
            return {};
        }
        layout[f[0] + QLatin1Char(' ') + f[1]]
            = QRect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
    }
    return layout;
}

bool Near(int scaled, int unscaled, double factor)
{
    return std::abs(scaled - std::lround(unscaled * factor)) <= 1;
}

} // namespace

class tst_Scaling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyControlIsLaidOut();
    void controlScalesWithDisplay_data();
    void controlScalesWithDisplay();

private:
    Layout unscaled;
    std::map<QString, Layout> scaled; // by factor
};

void tst_Scaling::initTestCase()
{
    QString error;
    unscaled = ProbeLayout(QStringLiteral("1"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const QString &factor : {QStringLiteral("2"), QStringLiteral("1.5")}) {
        scaled[factor] = ProbeLayout(factor, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
}

void tst_Scaling::everyControlIsLaidOut()
{
    // The four windows with all their controls, and the same ones at every
    // factor.
    for (const char *control : {"Kestrum (window)", "Kestrum notes", "Kestrum die5", "Kestrum2 DDsheet",
                                "Kestrum3 Command1", "dieabout (window)"}) {
        QVERIFY2(unscaled.count(QLatin1String(control)), control);
    }
    for (const auto &[factor, layout] : scaled) {
        QCOMPARE(layout.size(), unscaled.size());
        for (const auto &entry : unscaled)
            QVERIFY2(layout.count(entry.first), qPrintable(entry.first + QStringLiteral(" at ") + factor));
    }
}

void tst_Scaling::controlScalesWithDisplay_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QRect>("unscaledRect");
    QTest::addColumn<QRect>("scaledRect");

    for (const auto &[factor, layout] : scaled) {
        for (const auto &[control, rect] : layout) {
            const auto found = unscaled.find(control);
            if (found == unscaled.end())
                continue; // reported by everyControlIsLaidOut
            QTest::addRow("%s at %s", qPrintable(control), qPrintable(factor))
                << factor.toDouble() << found->second << rect;
        }
    }
}

void tst_Scaling::controlScalesWithDisplay()
{
    QFETCH(double, factor);
    QFETCH(QRect, unscaledRect);
    QFETCH(QRect, scaledRect);

    QVERIFY(!unscaledRect.isEmpty());
    const QString message = QStringLiteral("%1,%2 %3x%4 became %5,%6 %7x%8")
                                .arg(unscaledRect.x())
                                .arg(unscaledRect.y())
                                .arg(unscaledRect.width())
                                .arg(unscaledRect.height())
                                .arg(scaledRect.x())
                                .arg(scaledRect.y())
                                .arg(scaledRect.width())
                                .arg(scaledRect.height());
    QVERIFY2(Near(scaledRect.x(), unscaledRect.x(), factor), qPrintable(message));
    QVERIFY2(Near(scaledRect.y(), unscaledRect.y(), factor), qPrintable(message));
    QVERIFY2(Near(scaledRect.width(), unscaledRect.width(), factor), qPrintable(message));
    QVERIFY2(Near(scaledRect.height(), unscaledRect.height(), factor), qPrintable(message));
}

QTEST_GUILESS_MAIN(tst_Scaling)
#include "tst_scaling.moc"
