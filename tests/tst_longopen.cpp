// The real program on a private X server with a window manager, driven
// with real keys as a player drives it: File > open from the keyboard
// (Alt+F, O; the File menu and its action stay on the stack while the file
// is read), the file's name typed into the dialog, and a file that takes
// seconds to read. Ended meanwhile, by SIGTERM at several moments or by its
// close box, the program ends with status 0 under the C library's heap
// checks, or under ASan with freed memory overwritten, so that freed memory
// still in use crashes even where ASan does not look (inside Qt). Keys typed
// meanwhile are in the notes afterwards.

#include "tests/processstopper.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int kLimitMs = 30000;
#ifdef KESTRUM_SANITIZED
constexpr int kShortParagraphs = 60'000;
#else
constexpr int kShortParagraphs = 200'000;
#endif

QByteArray Xdotool(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForFinished(kLimitMs)) {
        xdotool.kill();
        xdotool.waitForFinished(5000);
    }
    return xdotool.readAllStandardOutput();
}

int ShownWindowsOnce(const QString &title)
{
    const QByteArray ids = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
    return int(ids.count('\n'));
}

// The shown windows titled `title` exactly, as the window manager has them.
// A search that runs while another window maps or unmaps can miss one, so
// the count is read until two reads in a row agree (a few tries at most).
int ShownWindows(const QString &title)
{
    int count = ShownWindowsOnce(title);
    for (int tries = 0; tries < 10; ++tries) {
        const int again = ShownWindowsOnce(title);
        if (again == count)
            break;
        count = again;
    }
    return count;
}

void Keys(const QString &keys)
{
    Xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"), keys});
}

void Type(const QString &text)
{
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
}

QByteArray Rtf(const QByteArray &paragraph, int paragraphs)
{
    return "{\\rtf1 " + paragraph.repeated(paragraphs) + "}";
}

} // namespace

class tst_LongOpen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void endsCleanlyWhileAFileOpens_data();
    void endsCleanlyWhileAFileOpens();
    void keysTypedWhileAFileOpensAreInTheNotes();

private:
    void start();
    void openFromTheKeyboard(const QString &name);
    void endsWithStatusZero();

    QTemporaryDir dir;
    QString longFile; // seconds to read, ASan or not
    QString shortFile; // over a second
    QProcess kestrum;
};

void tst_LongOpen::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server with a window manager: run under x11-session.sh --window-manager");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is installed");
    QVERIFY(dir.isValid());
    longFile = dir.filePath(QStringLiteral("long.rtf"));
    shortFile = dir.filePath(QStringLiteral("short.rtf"));
    QFile file(longFile);
    // About 7 s to read on a release build, and 1.3 s (ASan's build reads
    // four times slower).
    QVERIFY(file.open(QIODevice::WriteOnly)
            && file.write(Rtf(
                   "\\pard {\\b Brin} keeps {\\i watch} at the {\\ul north} gate {\\b\\i tonight}.\\par\n",
                   450'000))
                > 0);
    file.close();
    file.setFileName(shortFile);
    QVERIFY(file.open(QIODevice::WriteOnly)
            && file.write(Rtf("\\pard {\\b Brin} keeps watch at the gate.\\par\n", kShortParagraphs)) > 0);
}

// The program with every heap check its build allows.
void tst_LongOpen::start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
#ifdef KESTRUM_SANITIZED
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS"))
                   + QStringLiteral(":max_free_fill_size=65536:free_fill_byte=190"));
#else
    env.insert(QStringLiteral("MALLOC_CHECK_"), QStringLiteral("3"));
    env.insert(QStringLiteral("GLIBC_TUNABLES"),
               QStringLiteral("glibc.malloc.check=3:glibc.malloc.perturb=165"));
    const QString debugMalloc = QStringLiteral("/lib/x86_64-linux-gnu/libc_malloc_debug.so.0");
    if (QFile::exists(debugMalloc))
        env.insert(QStringLiteral("LD_PRELOAD"), debugMalloc);
#endif
    kestrum.setProcessEnvironment(env);
    kestrum.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    kestrum.start(QStringLiteral(KESTRUM_BINARY), {});
    QVERIFY2(kestrum.waitForStarted(kLimitMs), "the program to start");
    QTRY_VERIFY2_WITH_TIMEOUT(ShownWindows(QStringLiteral("Kestrum")) == 1, "the main window to show",
                              kLimitMs);
}

// Alt+F, O, the name typed into the open dialog, Enter.
void tst_LongOpen::openFromTheKeyboard(const QString &name)
{
    Keys(QStringLiteral("alt+f"));
    Keys(QStringLiteral("o"));
    QTRY_VERIFY2_WITH_TIMEOUT(ShownWindows(QStringLiteral("Open")) == 1, "the open dialog to show", kLimitMs);
    Type(name);
    Keys(QStringLiteral("Return"));
}

void tst_LongOpen::endsWithStatusZero()
{
    QVERIFY2(kestrum.waitForFinished(kLimitMs), "the program to end");
    const QByteArray said = kestrum.readAllStandardError();
    // After a signal, exitCode() is the signal's number.
    QVERIFY2(kestrum.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("ended by signal %1: %2")
                            .arg(kestrum.exitCode())
                            .arg(QString::fromLocal8Bit(said.right(1500)))));
    QVERIFY2(kestrum.exitCode() == 0, said.right(1500).constData());
}

void tst_LongOpen::endsCleanlyWhileAFileOpens_data()
{
    QTest::addColumn<int>("signal"); // 0: the close box (Alt+F4, the window manager's)
    QTest::addColumn<int>("afterMs"); // from the file name's Enter
    QTest::newRow("SIGTERM before the progress window") << SIGTERM << 200;
    QTest::newRow("SIGTERM at 1 s") << SIGTERM << 1000;
    QTest::newRow("SIGTERM at 2 s") << SIGTERM << 2000;
    QTest::newRow("the close box at 1 s") << 0 << 1000;
}

void tst_LongOpen::endsCleanlyWhileAFileOpens()
{
    QFETCH(int, signal);
    QFETCH(int, afterMs);
    const Stopper stop {kestrum};
    start();
    openFromTheKeyboard(longFile);
    QTest::qWait(afterMs);
    // The file is still being read: its progress window shows past half a second.
    if (afterMs > 500)
        QCOMPARE(ShownWindows(QStringLiteral("Kestrum")), 2);
    if (signal)
        QCOMPARE(::kill(pid_t(kestrum.processId()), signal), 0);
    else
        Keys(QStringLiteral("alt+F4"));
    endsWithStatusZero();
}

// Typed before the progress window shows and while it does, the keys come
// in at the cursor of the opened notes, which a save then holds.
void tst_LongOpen::keysTypedWhileAFileOpensAreInTheNotes()
{
    const Stopper stop {kestrum};
    start();
    openFromTheKeyboard(shortFile);
    QTest::qWait(200);
    Type(QStringLiteral("TYPED"));
    QTRY_VERIFY2_WITH_TIMEOUT(ShownWindows(QStringLiteral("Kestrum")) == 2, "the progress window to show",
                              kLimitMs);
    Type(QStringLiteral(" MORE"));
    QVERIFY2(ShownWindows(QStringLiteral("Kestrum")) == 2, "the file still opening once the keys are typed");
    QTRY_VERIFY2_WITH_TIMEOUT(ShownWindows(QStringLiteral("Kestrum")) == 1, "the file to be open", 60000);

    const QString saved = dir.filePath(QStringLiteral("saved.kst"));
    Keys(QStringLiteral("alt+f"));
    Keys(QStringLiteral("s"));
    QTRY_VERIFY2_WITH_TIMEOUT(ShownWindows(QStringLiteral("Save As")) == 1, "the save dialog to show",
                              kLimitMs);
    Type(saved);
    Keys(QStringLiteral("Return"));
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo(saved).size() > 0, "the notes to be saved", kLimitMs);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray start("TYPED MOREBrin keeps watch at the gate.\r\n");
    QCOMPARE(file.read(start.size()), start);
    Keys(QStringLiteral("alt+F4"));
    endsWithStatusZero();
}

QTEST_GUILESS_MAIN(tst_LongOpen)
#include "tst_longopen.moc"
