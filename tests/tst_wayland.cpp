// The real program on a Wayland compositor with no X server anywhere: weston
// with its headless back end. The program's own protocol traffic
// (WAYLAND_DEBUG) shows that it runs natively, creates one top-level window
// titled "Kestrum" under its application id and puts it on screen; asked to
// end as a session does, it closes and exits with status 0.

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Ends a process still running when the test stops early.
struct Stopper
{
    QProcess &process;
    ~Stopper()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

qsizetype Count(const QString &text, const QRegularExpression &pattern)
{
    qsizetype n = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n;
}

} // namespace

class tst_Wayland : public QObject
{
    Q_OBJECT
private slots:
    void runsNativelyWithItsWindow();
};

void tst_Wayland::runsNativelyWithItsWindow()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY2(!runtime.isEmpty(), "a private XDG_RUNTIME_DIR for the compositor's socket");
    const QString socket = QStringLiteral("kestrum-test-%1").arg(QCoreApplication::applicationPid());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QLatin1String(name));

    QProcess weston;
    Stopper stopWeston {weston};
    weston.setProcessEnvironment(env);
    weston.setProcessChannelMode(QProcess::MergedChannels);
    weston.start(QStringLiteral(KESTRUM_WESTON),
                 {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + socket,
                  QStringLiteral("--idle-time=0"), QStringLiteral("--no-config")});
    QVERIFY2(weston.waitForStarted(10000), "weston to start");
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(QDir(runtime).filePath(socket)),
                              qPrintable("weston's socket " + socket + "; weston said: " + weston.readAll()),
                              20000);

    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    // Under the sanitizers: whole allocation stacks, so that the leak
    // suppressions can recognise the system libraries' allocations.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":fast_unwind_on_malloc=0"));
    QProcess kestrum;
    Stopper stopKestrum {kestrum};
    kestrum.setProcessEnvironment(env);
    QString traffic;
    connect(&kestrum, &QProcess::readyReadStandardError, this,
            [&] { traffic += QString::fromUtf8(kestrum.readAllStandardError()); });
    kestrum.start(QStringLiteral(KESTRUM_BINARY), {});
    QVERIFY2(kestrum.waitForStarted(10000), "the program to start");

    // Shown: the compositor's configure answered, and a picture committed.
    const QRegularExpression titled(QStringLiteral(R"(-> xdg_toplevel@\d+\.set_title\("Kestrum"\))"));
    const QRegularExpression shown(QStringLiteral(R"(-> xdg_surface@\d+\.ack_configure\((.|\n)*)"
                                                  R"(-> wl_surface@\d+\.attach\(wl_buffer@)"));
    QTRY_VERIFY2_WITH_TIMEOUT(
        titled.match(traffic).hasMatch() && shown.match(traffic).hasMatch(),
        qPrintable("the window titled Kestrum to be shown; the program's last words: " + traffic.right(2000)),
        30000);
    QCOMPARE(Count(traffic, QRegularExpression(QStringLiteral(R"(-> xdg_surface@\d+\.get_toplevel\()"))), 1);
    QVERIFY(traffic.contains(QLatin1String("-> xdg_toplevel@")));
    QVERIFY2(
        QRegularExpression(QStringLiteral(R"(-> xdg_toplevel@\d+\.set_app_id\("org\.example\.kestrum"\))"))
            .match(traffic)
            .hasMatch(),
        "the window carries the program's application id");

    kestrum.terminate();
    QVERIFY2(kestrum.waitForFinished(20000), "the program to end once asked");
    traffic += QString::fromUtf8(kestrum.readAllStandardError());
    QVERIFY2(kestrum.exitStatus() == QProcess::NormalExit, qPrintable(traffic.right(3000)));
    QVERIFY2(kestrum.exitCode() == 0, qPrintable(traffic.right(3000)));

    weston.terminate();
    QVERIFY2(weston.waitForFinished(10000), "weston to end");
}

QTEST_GUILESS_MAIN(tst_Wayland)
#include "tst_wayland.moc"
