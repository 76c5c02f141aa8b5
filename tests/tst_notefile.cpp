#include "app/richtextbox.h"
#include "notes/notecost.h"
#include "notes/notefile.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/rtfreader.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cstring>

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `work` in a child process (for limits and identities that must not
// touch this one) and gives its exit code, or -1 when it did not exit.
int InChild(const std::function<int()> &work)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(work());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Exit codes of the child: the save failed with a reason, as it should, or
// it claimed success.
constexpr int kFailedWithReason = 0;
constexpr int kClaimedSuccess = 1;

int SaveExpectingFailure(const QString &name, const QString &text)
{
    const FileResult saved = SaveNotes(name, text);
    return !saved.ok && !saved.reason.isEmpty() ? kFailedWithReason : kClaimedSuccess;
}

} // namespace

class tst_NoteFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void noteBytes_data();
    void noteBytes();
    void emptyNotesTouchNoFile();
    void saveThenOpenKeepsEveryCharacter();
    void saveReplacesTheWholeFile();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void readOnlyFolderKeepsTheOldFile();
    void permissionsAreKept();
    void readOnlyNoteIsNotReplaced_data();
    void readOnlyNoteIsNotReplaced();
    void leftTemporariesAreRemoved();
    void symlinkIsFollowed_data();
    void symlinkIsFollowed();
    void symlinkLoopFailsAndKeepsTheLinks();
    void failedSyncKeepsTheOldFile_data();
    void failedSyncKeepsTheOldFile();
    void failedFolderSyncIsReported();
    void unnamedFileThatCannotBeLinkedGivesWayToANamedOne_data();
    void unnamedFileThatCannotBeLinkedGivesWayToANamedOne();
    void saveNeedsNoProc();
    void onlyRegularFilesAreReplaced_data();
    void onlyRegularFilesAreReplaced();
    void ownerAndGroupAreKeptForRoot();
    void hardLinkIsBrokenOthersKeepTheOldNotes();
    void nameThatCannotBeSpelledIsRefused();
    void shapeOfRtf_data();
    void shapeOfRtf();
    void shapeAgreesWithTheReader_data();
    void shapeAgreesWithTheReader();
    void overBudgetNamesTheSize();
    void picturesCountUpToTheirBudget();
    void holdsRtf_data();
    void holdsRtf();

private:
    QStringList entries() const
    {
        return QDir(dir->path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    QString path(const QString &name) const { return dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir;
};

void tst_NoteFile::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void tst_NoteFile::noteBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty notes give no bytes") << QString() << QByteArray();
    QTest::newRow("a six-letter word gives 8 bytes") << QStringLiteral("Dragon") << QByteArray("Dragon\r\n");
    QTest::newRow("two lines, then CR LF")
        << QStringLiteral("Orcs\r\nGold") << QByteArray("Orcs\r\nGold\r\n");
    QTest::newRow("UTF-8 without a byte order mark")
        << QStringLiteral("\u00E9\u00A0\u03B1\U0001F409")
        << QByteArray("\xC3\xA9\xC2\xA0\xCE\xB1\xF0\x9F\x90\x89\r\n");
    QTest::newRow("a line that is only a break") << QStringLiteral("\r\n") << QByteArray("\r\n\r\n");
}

void tst_NoteFile::noteBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(NoteBytes(text), bytes);
    if (text.isEmpty())
        return;
    const QString name = path(QStringLiteral("note.kst"));
    QVERIFY(SaveNotes(name, text).ok);
    QCOMPARE(ReadAll(name), bytes);
}

void tst_NoteFile::emptyNotesTouchNoFile()
{
    const QString fresh = path(QStringLiteral("fresh.kst"));
    QVERIFY(SaveNotes(fresh, QString()).ok);
    QVERIFY(!QFile::exists(fresh));

    const QString existing = path(QStringLiteral("existing.kst"));
    QVERIFY(WriteAll(existing, "kept\r\n"));
    QVERIFY(SaveNotes(existing, QString()).ok);
    QCOMPARE(ReadAll(existing), QByteArray("kept\r\n"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList {QStringLiteral("existing.kst")});
}

void tst_NoteFile::saveThenOpenKeepsEveryCharacter()
{
    RichTextBox typed;
    QTextCursor(typed.document())
        .insertText(QStringLiteral(
            "Caf\u00E9 na\u00EFve \u00C5 \u00DF\n\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC "
            "\u9F8D\u306E\u6D1E\u7A9F\n\U0001F409\U0001F3B2\tHP\t12\u00A0pts\n\nlast \\ { } \u20AC"));
    const QString name = path(QStringLiteral("round.kst"));
    QVERIFY(SaveNotes(name, typed.Text()).ok);

    RichTextBox opened;
    const FileResult loaded = opened.LoadFile(name, NoteFileType::RichText);
    QVERIFY2(loaded.ok, qPrintable(loaded.reason));
    QCOMPARE(opened.Text(), typed.Text());
}

void tst_NoteFile::saveReplacesTheWholeFile()
{
    const QString name = path(QStringLiteral("note.kst"));
    QVERIFY(WriteAll(name, QByteArray(5000, 'x')));
    QVERIFY(SaveNotes(name, QStringLiteral("short")).ok);
    QCOMPARE(ReadAll(name), QByteArray("short\r\n"));
    // Nothing of the temporary file is left beside it.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("note.kst")});
}

void tst_NoteFile::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder as the name") << QStringLiteral("folder");
    QTest::newRow("a path under a regular file") << QStringLiteral("old.kst/inside.kst");
    QTest::newRow("a folder that does not exist") << QStringLiteral("missing/note.kst");
}

void tst_NoteFile::failedSaveKeepsTheOldFile()
{
    QFETCH(QString, name);
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder")));
    QVERIFY(WriteAll(path(QStringLiteral("old.kst")), "old notes\r\n"));

    const FileResult saved = SaveNotes(path(name), QStringLiteral("new notes"));
    QVERIFY(!saved.ok);
    QVERIFY(!saved.reason.isEmpty());
    QCOMPARE(ReadAll(path(QStringLiteral("old.kst"))), QByteArray("old notes\r\n"));
    QVERIFY(QFileInfo(path(QStringLiteral("folder"))).isDir());
    QCOMPARE(QDir(path(QStringLiteral("folder")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void tst_NoteFile::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("size");
    // A small note sits in Qt's write buffer and fails only in the last
    // flush, which is where QSaveFile would otherwise commit a cut file.
    QTest::newRow("disk fills in the final flush") << 10000;
    QTest::newRow("disk fills in a large write") << 1000000;
}

void tst_NoteFile::fullDiskKeepsTheOldFile()
{
    QFETCH(int, size);
    const QString name = path(QStringLiteral("note.kst"));
    const QByteArray old = "old notes, still whole\r\n";
    QVERIFY(WriteAll(name, old));

    const QString text(size, u'n');
    const int result = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        return SaveExpectingFailure(name, text);
    });
    QCOMPARE(result, kFailedWithReason);
    QCOMPARE(ReadAll(name), old);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("note.kst")});
}

void tst_NoteFile::readOnlyFolderKeepsTheOldFile()
{
    // Permission bits do not stop root: the save runs as an ordinary user.
    const bool root = geteuid() == 0;
    const QString folder = path(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(folder));
    const QString name = folder + QStringLiteral("/note.kst");
    QVERIFY(WriteAll(name, "old\r\n"));
    const auto readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(folder, readable));
    QVERIFY(QFile::setPermissions(dir->path(), readable | QFile::WriteOwner));

    const int result = InChild([&] {
        if (root && setgid(65534) != 0)
            return 2;
        if (root && setuid(65534) != 0)
            return 2;
        return SaveExpectingFailure(name, QStringLiteral("new"));
    });
    QFile::setPermissions(folder, readable | QFile::WriteOwner);
    QCOMPARE(result, kFailedWithReason);
    QCOMPARE(ReadAll(name), QByteArray("old\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("note.kst")});
}

void tst_NoteFile::permissionsAreKept()
{
    const QString name = path(QStringLiteral("shared.kst"));
    QVERIFY(WriteAll(name, "old\r\n"));
    QVERIFY(chmod(QFile::encodeName(name).constData(), 0640) == 0);
    QVERIFY(SaveNotes(name, QStringLiteral("new")).ok);
    QCOMPARE(ReadAll(name), QByteArray("new\r\n"));
    struct stat status = {};
    QVERIFY(stat(QFile::encodeName(name).constData(), &status) == 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
}

void tst_NoteFile::readOnlyNoteIsNotReplaced_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("read-only for everyone") << 0444 << false;
    QTest::newRow("read-only for its owner") << 0400 << false;
    QTest::newRow("writable by its owner") << 0644 << true;
}

// Run as whoever runs the tests, root in CI, in the test's own folder.
void tst_NoteFile::readOnlyNoteIsNotReplaced()
{
    QFETCH(int, mode);
    QFETCH(bool, replaced);
    const QString name = path(QStringLiteral("kept.kst"));
    QVERIFY(WriteAll(name, "old\r\n"));
    QVERIFY(chmod(QFile::encodeName(name).constData(), mode_t(mode)) == 0);

    const FileResult saved = SaveNotes(name, QStringLiteral("new"));
    QCOMPARE(saved.ok, replaced);
    QCOMPARE(ReadAll(name), replaced ? QByteArray("new\r\n") : QByteArray("old\r\n"));
    if (!replaced)
        QCOMPARE(saved.reason, SystemReason(EACCES));
    struct stat status = {};
    QVERIFY(stat(QFile::encodeName(name).constData(), &status) == 0);
    QCOMPARE(status.st_mode & 07777, mode_t(mode));
    QCOMPARE(entries(), QStringList {QStringLiteral("kept.kst")});
}

// What saves killed mid-write left beside the note goes with its next save;
// anything else stays.
void tst_NoteFile::leftTemporariesAreRemoved()
{
    const QStringList left = {".note.kst.3kq9z1x0.tmp", ".note.kst.zzzzzzzzzzzzz.tmp"};
    const QStringList kept
        = {".note.kst.tmp",           ".note.kst.My Copy.tmp",        ".note.kst.3kq9z1x0.txt",
           ".other.kst.3kq9z1x0.tmp", ".note.kst.zzzzzzzzzzzzzz.tmp", "note.kst.abc.tmp"};
    for (const QString &name : left + kept)
        QVERIFY(WriteAll(path(name), "a killed save's bytes"));
    const QString linked = QStringLiteral(".note.kst.link.tmp");
    QVERIFY(symlink("other.txt", QFile::encodeName(path(linked)).constData()) == 0);

    QVERIFY(SaveNotes(path(QStringLiteral("note.kst")), QStringLiteral("new")).ok);
    QStringList expected = kept;
    expected << linked << QStringLiteral("note.kst");
    expected.sort();
    QStringList found = entries();
    found.sort();
    QCOMPARE(found, expected);
}

void tst_NoteFile::symlinkIsFollowed_data()
{
    QTest::addColumn<QString>("linkTarget");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link to a note in another folder") << QStringLiteral("notes/real.kst") << true;
    QTest::newRow("a dangling link creates the file it names") << QStringLiteral("notes/new.kst") << false;
}

void tst_NoteFile::symlinkIsFollowed()
{
    QFETCH(QString, linkTarget);
    QFETCH(bool, targetExists);
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("notes")));
    const QString target = path(linkTarget);
    if (targetExists)
        QVERIFY(WriteAll(target, "old\r\n"));
    const QString link = path(QStringLiteral("link.kst"));
    // A relative link, resolved against the link's own folder.
    QVERIFY(symlink(QFile::encodeName(linkTarget).constData(), QFile::encodeName(link).constData()) == 0);

    QVERIFY(SaveNotes(link, QStringLiteral("through the link")).ok);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadAll(target), QByteArray("through the link\r\n"));
}

void tst_NoteFile::symlinkLoopFailsAndKeepsTheLinks()
{
    const QString a = path(QStringLiteral("a.kst"));
    const QString b = path(QStringLiteral("b.kst"));
    QVERIFY(symlink("b.kst", QFile::encodeName(a).constData()) == 0);
    QVERIFY(symlink("a.kst", QFile::encodeName(b).constData()) == 0);
    const FileResult saved = SaveNotes(a, QStringLiteral("notes"));
    QVERIFY(!saved.ok);
    QVERIFY(!saved.reason.isEmpty());
    QVERIFY(QFileInfo(a).isSymLink() && QFileInfo(b).isSymLink());
}

namespace {

// The sync step fails with `error` for files, or for folders only.
WriteSteps FailingSync(int error, bool folderOnly, bool unnamed)
{
    WriteSteps steps;
    steps.unnamedTemporary = unnamed;
    steps.sync = [error, folderOnly](int fd) {
        struct stat info
        { };
        if (folderOnly && (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)))
            return fsync(fd);
        errno = error;
        return -1;
    };
    return steps;
}

} // namespace

void tst_NoteFile::failedSyncKeepsTheOldFile_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("I/O error, unnamed temporary file") << EIO << true << QStringLiteral("Input/output error");
    QTest::newRow("I/O error, named temporary file") << EIO << false << QStringLiteral("Input/output error");
    QTest::newRow("disk full, named temporary file")
        << ENOSPC << false << QStringLiteral("No space left on device");
}

void tst_NoteFile::failedSyncKeepsTheOldFile()
{
    QFETCH(int, error);
    QFETCH(bool, unnamed);
    QFETCH(QString, reason);
    const QString name = path(QStringLiteral("note.kst"));
    QVERIFY(WriteAll(name, "old\r\n"));
    const FileResult saved = SaveNotes(name, QStringLiteral("new"), FailingSync(error, false, unnamed));
    QVERIFY(!saved.ok);
    QCOMPARE(saved.reason, reason);
    QCOMPARE(ReadAll(name), QByteArray("old\r\n"));
    QCOMPARE(entries(), QStringList {QStringLiteral("note.kst")});
}

void tst_NoteFile::failedFolderSyncIsReported()
{
    // The new file is in place by then: the save says so, and that it may
    // not last.
    const QString name = path(QStringLiteral("note.kst"));
    QVERIFY(WriteAll(name, "old\r\n"));
    const FileResult saved = SaveNotes(name, QStringLiteral("new"), FailingSync(EIO, true, true));
    QVERIFY(!saved.ok);
    QVERIFY2(saved.reason.contains(QStringLiteral("Input/output error")), qPrintable(saved.reason));
    QCOMPARE(ReadAll(name), QByteArray("new\r\n"));
    QCOMPARE(entries(), QStringList {QStringLiteral("note.kst")});
}

void tst_NoteFile::unnamedFileThatCannotBeLinkedGivesWayToANamedOne_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("namedSyncError"); // 0: the named file syncs
    QTest::newRow("replacing a note") << true << 0;
    QTest::newRow("a new note") << false << 0;
    QTest::newRow("the named file fails to sync") << true << EIO;
}

void tst_NoteFile::unnamedFileThatCannotBeLinkedGivesWayToANamedOne()
{
    // Where /proc is not mounted, the unnamed file cannot be linked into the
    // folder: the save writes the notes again into a named temporary file.
    QFETCH(bool, existing);
    QFETCH(int, namedSyncError);
    const QString name = path(QStringLiteral("note.kst"));
    const QByteArray encoded = QFile::encodeName(name);
    if (existing) {
        QVERIFY(WriteAll(name, "old\r\n"));
        QVERIFY(chmod(encoded.constData(), 0640) == 0);
    }
    int links = 0;
    int syncs = 0;
    WriteSteps steps;
    steps.link = [&links](int, const char *) {
        ++links;
        errno = ENOENT;
        return -1;
    };
    steps.sync = [&syncs, namedSyncError](int fd) {
        // The unnamed file's sync comes first, then the named file's.
        if (++syncs == 2 && namedSyncError != 0) {
            errno = namedSyncError;
            return -1;
        }
        return fsync(fd);
    };
    const FileResult saved = SaveNotes(name, QStringLiteral("new\r\nlines"), steps);
    QVERIFY2(links > 0, "the unnamed temporary file was not tried");
    QCOMPARE(entries(), QStringList {QStringLiteral("note.kst")});
    if (namedSyncError != 0) {
        QVERIFY(!saved.ok);
        QCOMPARE(saved.reason, SystemReason(namedSyncError));
        QCOMPARE(ReadAll(name), QByteArray("old\r\n"));
        return;
    }
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    QCOMPARE(ReadAll(name), QByteArray("new\r\nlines\r\n"));
    struct stat info
    { };
    QVERIFY(stat(encoded.constData(), &info) == 0);
    // The old note's permissions, or a new file's.
    const mode_t mask = umask(0);
    umask(mask);
    QCOMPARE(info.st_mode & 07777, existing ? mode_t(0640) : mode_t(0666 & ~mask));
}

void tst_NoteFile::saveNeedsNoProc()
{
    // A chroot or a container may have no /proc: the child hides it under an
    // empty file system in a mount namespace of its own (made private first,
    // so nothing reaches the machine's mounts) and saves there.
    constexpr int kNoNamespace = 2;
    const QString name = path(QStringLiteral("note.kst"));
    QVERIFY(WriteAll(name, "old\r\n"));
    QVERIFY(chmod(QFile::encodeName(name).constData(), 0640) == 0);
    const int status = InChild([&name] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            return kNoNamespace;
        return SaveNotes(name, QStringLiteral("new")).ok ? 0 : 1;
    });
    if (status == kNoNamespace)
        QSKIP("no mount namespace may be made here (needs CAP_SYS_ADMIN)");
    QCOMPARE(status, 0);
    QCOMPARE(ReadAll(name), QByteArray("new\r\n"));
    struct stat info
    { };
    QVERIFY(stat(QFile::encodeName(name).constData(), &info) == 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QCOMPARE(entries(), QStringList {QStringLiteral("note.kst")});
}

void tst_NoteFile::onlyRegularFilesAreReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << QStringLiteral("fifo");
    QTest::newRow("a link to a FIFO") << QStringLiteral("link");
    QTest::newRow("a socket") << QStringLiteral("socket");
}

void tst_NoteFile::onlyRegularFilesAreReplaced()
{
    QFETCH(QString, kind);
    const QByteArray special = QFile::encodeName(path(QStringLiteral("special")));
    QString name = path(QStringLiteral("special"));
    int socketFd = -1;
    if (kind == QLatin1String("socket")) {
        socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(special.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, special.constData(), size_t(special.size()));
        QVERIFY(bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    } else {
        QVERIFY(mkfifo(special.constData(), 0600) == 0);
    }
    if (kind == QLatin1String("link")) {
        name = path(QStringLiteral("note.kst"));
        QVERIFY(symlink("special", QFile::encodeName(name).constData()) == 0);
    }
    const FileResult saved = SaveNotes(name, QStringLiteral("notes"));
    if (socketFd >= 0)
        close(socketFd);
    QVERIFY(!saved.ok);
    QVERIFY(!saved.reason.isEmpty());
    struct stat info
    { };
    QVERIFY(lstat(special.constData(), &info) == 0);
    QVERIFY(!S_ISREG(info.st_mode));
    QCOMPARE(entries().size(), kind == QLatin1String("link") ? 2 : 1);
}

void tst_NoteFile::ownerAndGroupAreKeptForRoot()
{
    if (geteuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString name = path(QStringLiteral("theirs.kst"));
    QVERIFY(WriteAll(name, "old\r\n"));
    const QByteArray encoded = QFile::encodeName(name);
    QVERIFY(chown(encoded.constData(), 4321, 8765) == 0);
    QVERIFY(SaveNotes(name, QStringLiteral("new")).ok);
    struct stat info
    { };
    QVERIFY(stat(encoded.constData(), &info) == 0);
    QCOMPARE(info.st_uid, uid_t(4321));
    QCOMPARE(info.st_gid, gid_t(8765));
    QCOMPARE(ReadAll(name), QByteArray("new\r\n"));
}

void tst_NoteFile::hardLinkIsBrokenOthersKeepTheOldNotes()
{
    const QString name = path(QStringLiteral("note.kst"));
    const QString other = path(QStringLiteral("other.kst"));
    QVERIFY(WriteAll(name, "old\r\n"));
    QVERIFY(link(QFile::encodeName(name).constData(), QFile::encodeName(other).constData()) == 0);
    QVERIFY(SaveNotes(name, QStringLiteral("new")).ok);
    QCOMPARE(ReadAll(name), QByteArray("new\r\n"));
    QCOMPARE(ReadAll(other), QByteArray("old\r\n"));
}

void tst_NoteFile::nameThatCannotBeSpelledIsRefused()
{
    // What a file name that was not valid UTF-8 decodes to.
    const QString name = path(QStringLiteral("caf\uFFFD.kst"));
    const FileResult saved = SaveNotes(name, QStringLiteral("notes"));
    QVERIFY(!saved.ok);
    QVERIFY(!saved.reason.isEmpty());
    QCOMPARE(entries(), QStringList());
}

void tst_NoteFile::shapeOfRtf_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<qint64>("paragraphs");
    QTest::addColumn<qint64>("cells");
    QTest::addColumn<qint64>("longest");
    QTest::newRow("paragraphs, not \\pard")
        << QByteArray("{\\rtf1\\pard one\\par\\pard two\\par three}") << qint64(3) << qint64(0) << qint64(5);
    QTest::newRow("an escape or a \\u character is one character")
        << QByteArray("{\\rtf1 \\'e9\\'e9\\u8364?\\u8364?}") << qint64(1) << qint64(0) << qint64(4);
    QTest::newRow("a broken escape's letters are text")
        << QByteArray("{\\rtf1 \\'zz\\'zz}") << qint64(1) << qint64(0) << qint64(4);
    QTest::newRow("a table row of two cells")
        << QByteArray("{\\rtf1\\trowd\\cellx100\\cellx200\\intbl a\\cell b\\cell\\row}") << qint64(4)
        << qint64(2) << qint64(1);
    QTest::newRow("a picture's data is no text")
        << ("{\\rtf1 x{\\pict\\pngblip " + QByteArray(5000, 'a') + "}y}") << qint64(1) << qint64(0)
        << qint64(2);
    QTest::newRow("a thousand \\line open a paragraph, a character each")
        << ("{\\rtf1 " + QByteArray("\\line ").repeated(2500) + "}") << qint64(3) << qint64(0)
        << qint64(1000);
    QTest::newRow("a note's text is a paragraph of its own")
        << QByteArray("{\\rtf1 a{\\footnote x}b}") << qint64(2) << qint64(0) << qint64(2);
    // The mark is counted at its longest (nine characters), the notes' own
    // paragraphs after the body.
    QTest::newRow("notes' paragraphs do not end the one their marks stand in")
        << ("{\\rtf1 " + QByteArray("\\chftn{\\footnote one\\par two}").repeated(3) + "}") << qint64(7)
        << qint64(0) << qint64(27);
    QTest::newRow("a paragraph mark in a skipped group ends no paragraph")
        << QByteArray("{\\rtf1 ab{\\*\\unknownword x\\par}{\\header h\\par}cd\\par}") << qint64(2)
        << qint64(0) << qint64(7);
    QTest::newRow("formatting words are no characters")
        << ("{\\rtf1\\pard" + QByteArray("\\tqr\\tldot\\tx100").repeated(1000) + " abcde}") << qint64(1)
        << qint64(0) << qint64(5);
}

void tst_NoteFile::shapeOfRtf()
{
    QFETCH(QByteArray, rtf);
    QFETCH(qint64, paragraphs);
    QFETCH(qint64, cells);
    QFETCH(qint64, longest);
    const NoteShape shape = ShapeOfRtf(rtf);
    QCOMPARE(shape.paragraphs, paragraphs);
    QCOMPARE(shape.cells, cells);
    // Control words count as one character each: an upper bound.
    QVERIFY2(shape.longestParagraph >= longest && shape.longestParagraph <= longest + 4,
             qPrintable(QString::number(shape.longestParagraph)));
}

namespace {

// The cells of every table in `frame`, nested ones included.
qint64 CellsIn(const QTextFrame *frame)
{
    qint64 cells = 0;
    for (const QTextFrame *child : frame->childFrames()) {
        if (const auto *table = qobject_cast<const QTextTable *>(child))
            cells += qint64(table->rows()) * table->columns();
        cells += CellsIn(child);
    }
    return cells;
}

} // namespace

void tst_NoteFile::shapeAgreesWithTheReader_data()
{
    QTest::addColumn<QByteArray>("rtf");
    const auto repeated
        = [](const char *piece) { return "{\\rtf1\\ansi " + QByteArray(piece).repeated(300) + "}"; };
    QTest::newRow("\\par") << repeated("a\\par ");
    QTest::newRow("\\sect") << repeated("a\\sect ");
    QTest::newRow("\\page") << repeated("a\\page ");
    QTest::newRow("\\column") << repeated("a\\column ");
    QTest::newRow("\\line, a thousand to a paragraph")
        << repeated("\\line\\line\\line\\line\\line\\line\\line ");
    QTest::newRow("\\cell") << "{\\rtf1\\trowd\\cellx100\\pard\\intbl " + QByteArray("a\\cell ").repeated(300)
            + "\\row}";
    QTest::newRow("\\row") << repeated("\\trowd\\cellx100\\pard\\intbl a\\cell\\row ");
    QTest::newRow("notes, shown after the body") << repeated("a{\\chftn}{\\footnote\\pard x\\par y} ");
    QTest::newRow("\\nestcell") << "{\\rtf1\\trowd\\cellx9000\\pard\\intbl\\itap2 "
            + QByteArray("a\\nestcell ").repeated(300)
            + "{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}\\itap1 \\cell\\row}";
    QTest::newRow("\\nestrow") << "{\\rtf1\\trowd\\cellx9000\\pard\\intbl\\itap2 "
            + QByteArray("a\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}").repeated(300)
            + "\\itap1 \\cell\\row}";
}

// The check made before a note is read counts what the reader then
// builds: never fewer paragraphs or cells, so no cap can be passed unseen.
void tst_NoteFile::shapeAgreesWithTheReader()
{
    QFETCH(QByteArray, rtf);
    const NoteShape shape = ShapeOfRtf(rtf);
    QTextDocument document;
    ReadRtf(rtf, &document);
    const qint64 cells = CellsIn(document.rootFrame());
    QVERIFY2(shape.cells >= cells, qPrintable(QStringLiteral("%1 < %2").arg(shape.cells).arg(cells)));
    // Qt puts a block of its own after each table.
    const qint64 blocks = document.blockCount() - qint64(document.rootFrame()->childFrames().size());
    QVERIFY2(shape.paragraphs >= blocks,
             qPrintable(QStringLiteral("%1 for %2 blocks").arg(shape.paragraphs).arg(blocks)));
}

void tst_NoteFile::overBudgetNamesTheSize()
{
    const QByteArray text = QByteArray("a line of notes\n").repeated(1 << 16);
    const NoteShape shape = ShapeOfPlainText(text);
    QCOMPARE(shape.paragraphs, qint64(1 << 16) + 1);
    QVERIFY(WhyTooLarge(shape, kMemoryCap).isEmpty());
    const QString why = WhyTooLarge(shape, EstimatedMemory(shape) - 1);
    QVERIFY2(why.contains(QStringLiteral("1.0 MB")) && why.contains(QStringLiteral("memory")),
             qPrintable(why));
    QVERIFY(MemoryBudget() > 0 && MemoryBudget() <= kMemoryCap);
}

// A picture's data is not text, but what it decodes to takes memory: the
// estimate counts it, never past what the reader lets pictures take.
void tst_NoteFile::picturesCountUpToTheirBudget()
{
    const auto withPicture = [](qsizetype dataBytes) {
        return ShapeOfRtf("{\\rtf1 notes{\\pict\\pngblip " + QByteArray("ab").repeated(dataBytes) + "}}");
    };
    const NoteShape none = ShapeOfRtf("{\\rtf1 notes}");
    const NoteShape small = withPicture(1000);
    QCOMPARE(small.pictureBytes, qint64(1000));
    QCOMPARE(small.characters, none.characters);
    QVERIFY(EstimatedMemory(small) >= EstimatedMemory(none) + qint64(1000) * 4);

    const NoteShape large = withPicture(20 << 20);
    const NoteShape largeText = ShapeOfRtf("{\\rtf1 " + QByteArray("ab").repeated(20 << 20) + "}");
    QVERIFY(EstimatedMemory(large) > RtfLimit::kMaxPictureBytes);
    QVERIFY(EstimatedMemory(large) <= RtfLimit::kMaxPictureBytes + EstimatedMemory(largeText));
}

void tst_NoteFile::holdsRtf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("an RTF document") << QByteArray("{\\rtf1\\ansi Hi}") << true;
    QTest::newRow("a note file") << QByteArray("Dragon\r\n") << false;
    QTest::newRow("shorter than the RTF mark") << QByteArray("{\\rt") << false;
    QTest::newRow("RTF only after the start") << QByteArray(" {\\rtf1}") << false;
}

void tst_NoteFile::holdsRtf()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, rtf);
    const QString name = path(QStringLiteral("file"));
    QVERIFY(WriteAll(name, bytes));
    QCOMPARE(HoldsRtf(name), rtf);
    const QString link = path(QStringLiteral("link"));
    QVERIFY(symlink("file", QFile::encodeName(link).constData()) == 0);
    QCOMPARE(HoldsRtf(link), rtf);
    // A FIFO is never opened for reading: the question would hang.
    const QString fifo = path(QStringLiteral("fifo"));
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QVERIFY(!HoldsRtf(fifo));
}

QTEST_MAIN(tst_NoteFile)
#include "tst_notefile.moc"
