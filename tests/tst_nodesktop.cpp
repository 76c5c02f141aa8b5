// The real program started where there is no desktop to show it on: it says
// so in one sentence, naming the display it tried, and ends with status 1,
// instead of aborting with advice to reinstall.

#include <QProcess>
#include <QtTest>

class tst_NoDesktop : public QObject
{
    Q_OBJECT
private slots:
    void saysItNeedsADesktop_data();
    void saysItNeedsADesktop();
};

void tst_NoDesktop::saysItNeedsADesktop_data()
{
    QTest::addColumn<QString>("x11Display"); // empty: DISPLAY unset
    QTest::addColumn<QString>("waylandDisplay"); // empty: WAYLAND_DISPLAY unset
    QTest::addColumn<QString>("tried");

    // No X server listens on a display number this high.
    QTest::newRow("an X11 display no server answers") << ":65001"
                                                      << ""
                                                      << "the X11 display \":65001\"";
    QTest::newRow("no display at all") << ""
                                       << ""
                                       << "an X11 display (DISPLAY is not set)";
    QTest::newRow("a Wayland display no compositor answers, then X11")
        << ":65001"
        << "kestrum-nowhere"
        << "the Wayland display \"kestrum-nowhere\" or the X11 display \":65001\"";
}

void tst_NoDesktop::saysItNeedsADesktop()
{
    QFETCH(QString, x11Display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, tried);
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/.X11-unix/X65001")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XDG_SESSION_TYPE"));
    if (!x11Display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), x11Display);
    if (!waylandDisplay.isEmpty())
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    QProcess kestrum;
    kestrum.setProcessEnvironment(env);
    kestrum.start(QStringLiteral(KESTRUM_BINARY), {});
    QVERIFY2(kestrum.waitForFinished(30000), "the program to end");

    QCOMPARE(kestrum.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kestrum.exitCode(), 1);
    QCOMPARE(kestrum.readAllStandardOutput(), QByteArray());
    QCOMPARE(
        QString::fromUtf8(kestrum.readAllStandardError()),
        QStringLiteral("Kestrum needs a graphical desktop session, and could not open %1.\n").arg(tried));
}

QTEST_GUILESS_MAIN(tst_NoDesktop)
#include "tst_nodesktop.moc"
