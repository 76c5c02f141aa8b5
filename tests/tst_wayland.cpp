// The real program on a Wayland compositor with no X server anywhere: weston
// with its headless back end. The program's own protocol traffic
// (WAYLAND_DEBUG) shows that it runs natively, creates one top-level window
// titled "Kestrum" under its application id and puts it on screen; asked to
// end as a session does, it closes and exits with status 0, also when asked
// while Qt's frame thread is handling its window's last frame.

#include "tests/processstopper.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

qsizetype Count(const QString &text, const QRegularExpression &pattern)
{
    qsizetype n = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n;
}

// The end of what the program printed, a line at a time: Qt Test cuts a
// failure's message short, from its start.
void ShowLastWords(const QString &traffic)
{
    const QStringList lines = traffic.split(QLatin1Char('\n'));
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - 40); i < lines.size(); ++i)
        qInfo().noquote() << lines.at(i).left(500);
}

// Whether the compositor has answered the frame callback of the last
// picture committed (callback ids are used again once answered).
bool FrameCallbackAnswered(const QString &traffic)
{
    static const QRegularExpression frame(
        QStringLiteral(R"(-> wl_surface@\d+\.frame\(new id wl_callback@(\d+)\))"));
    QRegularExpressionMatch last;
    for (auto it = frame.globalMatch(traffic); it.hasNext();)
        last = it.next();
    return last.hasMatch()
        && traffic.indexOf(QStringLiteral("wl_callback@%1.done(").arg(last.captured(1)), last.capturedEnd())
        >= 0;
}

} // namespace

class tst_Wayland : public QObject
{
    Q_OBJECT
private slots:
    void runsNativelyWithItsWindow_data();
    void runsNativelyWithItsWindow();
};

void tst_Wayland::runsNativelyWithItsWindow_data()
{
    QTest::addColumn<bool>("slowFrames");
    QTest::newRow("asked to end right after its first frame") << false;
    QTest::newRow("asked to end while its frame is handled") << true;
}

void tst_Wayland::runsNativelyWithItsWindow()
{
    QFETCH(bool, slowFrames);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY2(!runtime.isEmpty(), "a private XDG_RUNTIME_DIR for the compositor's socket");
    static int run = 0;
    const QString socket
        = QStringLiteral("kestrum-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++run);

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
    if (slowFrames) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KESTRUM_SLOW_FRAMES));
        // The sanitizers' runtime then comes second, which is what is meant.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    }
    QProcess kestrum;
    Stopper stopKestrum {kestrum};
    kestrum.setProcessEnvironment(env);
    QString traffic;
    bool askedToEnd = false;
    connect(&kestrum, &QProcess::readyReadStandardError, this, [&] {
        traffic += QString::fromUtf8(kestrum.readAllStandardError());
        // With slow frames, asked the moment the frame thread starts on one.
        if (slowFrames && !askedToEnd && FrameCallbackAnswered(traffic)) {
            askedToEnd = true;
            kestrum.terminate();
        }
    });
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

    if (slowFrames)
        QTRY_VERIFY2_WITH_TIMEOUT(askedToEnd, "the compositor's answer to a frame callback", 30000);
    else
        kestrum.terminate();
    QVERIFY2(kestrum.waitForFinished(20000), "the program to end once asked");
    traffic += QString::fromUtf8(kestrum.readAllStandardError());
    if (kestrum.exitStatus() != QProcess::NormalExit || kestrum.exitCode() != 0)
        ShowLastWords(traffic);
    // After a signal, exitCode() is the signal's number.
    QVERIFY2(kestrum.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("ended by signal %1").arg(kestrum.exitCode())));
    QCOMPARE(kestrum.exitCode(), 0);

    weston.terminate();
    QVERIFY2(weston.waitForFinished(10000), "weston to end");
}

QTEST_GUILESS_MAIN(tst_Wayland)
#include "tst_wayland.moc"
