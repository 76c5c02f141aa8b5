#include "notes/safewrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

namespace {

// Following more links than this means a loop; the kernel gives up at 40.
constexpr int kMaxLinkDepth = 40;
constexpr int kTemporaryNameTries = 16;

QString Tr(const char *text)
{
    return QCoreApplication::translate("NoteFile", text);
}

FileResult Errno()
{
    return FileResult::Failed(SystemReason(errno));
}

// The encoded path must decode back to exactly the name chosen: a name read
// from bytes that were not valid in the file system's encoding holds U+FFFD
// and would write to a different file.
std::optional<QByteArray> ExactPath(const QString &name)
{
    if (name.isEmpty() || name.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    QByteArray path = QFile::encodeName(name);
    if (QFile::decodeName(path) != name || path.contains('\0'))
        return std::nullopt;
    return path;
}

QByteArray Folder(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The path a save really replaces: `path` itself, or the end of the chain
// of links it starts, even when the last link dangles (saving then creates
// the file it names, as writing through the link would).
std::optional<QByteArray> ResolvedTarget(QByteArray path)
{
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        struct stat info
        { };
        if (lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = readlink(path.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return std::nullopt;
        target.truncate(length);
        path = target.startsWith('/') ? target : Folder(path) + '/' + target;
    }
    errno = ELOOP;
    return std::nullopt;
}

// The permission bits new files get: the process's umask read without
// changing it.
mode_t NewFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    mode_t mask = 022;
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:"))
                mask = mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    return 0666 & ~mask;
}

QByteArray BaseName(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// ".NAME.<random, base 36>.tmp", beside NAME.
QByteArray TemporaryName(const QByteArray &target)
{
    return Folder(target) + "/." + BaseName(target) + '.'
        + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
}

bool IsTemporaryNameOf(const QByteArray &entry, const QByteArray &base)
{
    constexpr qsizetype kLongestRandom = 13; // 2^64 in base 36
    const QByteArray prefix = '.' + base + '.';
    if (entry.size() <= prefix.size() + 4 || !entry.startsWith(prefix) || !entry.endsWith(".tmp"))
        return false;
    const QByteArrayView random
        = QByteArrayView(entry).sliced(prefix.size(), entry.size() - prefix.size() - 4);
    return !random.isEmpty() && random.size() <= kLongestRandom
        && std::all_of(random.begin(), random.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// A save killed while writing to a named temporary file leaves it behind,
// as large as the notes: the next save of the same note removes the ones
// this user's saves left. Only regular files of exactly that name's shape
// go, never what a link points to.
void RemoveLeftTemporaries(const QByteArray &target)
{
    const QByteArray folder = Folder(target);
    const QByteArray base = BaseName(target);
    DIR *entries = opendir(folder.constData());
    if (!entries)
        return;
    while (const dirent *entry = readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (!IsTemporaryNameOf(name, base))
            continue;
        struct stat info
        { };
        if (fstatat(dirfd(entries), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(info.st_mode) && info.st_uid == geteuid())
            unlinkat(dirfd(entries), name.constData(), 0);
    }
    closedir(entries);
}

// Whether the user may change the file: a note made read-only stays as it
// is. Root may write anything, so for root a file without any write
// permission counts as read-only, as editors treat it.
bool MayReplace(const QByteArray &target, const struct stat &info)
{
    if (geteuid() == 0)
        return (info.st_mode & 0222) != 0;
    return faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) == 0;
}

// The temporary file being written: an unnamed one until it is linked into
// the folder, a named one otherwise; removed unless it was renamed into
// place.
class Temporary
{
public:
    Temporary() = default;
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;
    ~Temporary()
    {
        if (fd >= 0)
            close(fd);
        if (!name.isEmpty())
            unlink(name.constData());
    }

    bool Open(const QByteArray &target, bool unnamed)
    {
        if (unnamed) {
            fd = open(Folder(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (fd >= 0)
                return true;
        }
        // A file system without unnamed files: a named one, created new.
        for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
            const QByteArray candidate = TemporaryName(target);
            fd = open(candidate.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (fd >= 0) {
                name = candidate;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    // Gives an unnamed file a name in the folder, so it can be renamed.
    bool Link(const QByteArray &target, const WriteSteps &steps)
    {
        if (!name.isEmpty())
            return true;
        for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
            const QByteArray candidate = TemporaryName(target);
            if (steps.link(fd, candidate.constData()) == 0) {
                name = candidate;
                return true;
            }
            if (errno != EEXIST)
                break;
        }
        unnameable = true;
        return false;
    }

    bool Close()
    {
        const int closing = fd;
        fd = -1;
        return close(closing) == 0;
    }

    bool RenameOver(const QByteArray &target)
    {
        if (rename(name.constData(), target.constData()) != 0)
            return false;
        name.clear();
        return true;
    }

    int fd = -1;
    QByteArray name;
    bool unnameable = false; // an unnamed file that could not be linked
};

bool WriteAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, size_t(std::min<qsizetype>(left, 1 << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The new file takes the old one's permissions, and as root its owner and
// group too (the owner first: changing it clears set-id bits).
bool MatchOldFile(int fd, const std::optional<struct stat> &old)
{
    if (!old)
        return fchmod(fd, NewFileMode()) == 0;
    if (geteuid() == 0 && fchown(fd, old->st_uid, old->st_gid) != 0)
        return false;
    return fchmod(fd, old->st_mode & 07777) == 0;
}

FileResult SyncFolder(const QByteArray &target, const WriteSteps &steps)
{
    const int folder = open(Folder(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folder >= 0 && steps.sync(folder) == 0;
    const int error = errno;
    if (folder >= 0)
        close(folder);
    if (synced)
        return {};
    return FileResult::Failed(
        Tr("The new file is in place, but the system could not confirm it is on disk: %1")
            .arg(SystemReason(error)));
}

// Writes `bytes` to a temporary file beside the target, with the old file's
// permissions, syncs it and renames it over the target. `unnameable` tells
// whether it failed because an unnamed file could not be given a name.
FileResult Replace(const QByteArray &target, const std::optional<struct stat> &old, QByteArrayView bytes,
                   const WriteSteps &steps, bool unnamed, bool *unnameable)
{
    Temporary temporary;
    const bool replaced = temporary.Open(target, unnamed) && MatchOldFile(temporary.fd, old)
        && WriteAll(temporary.fd, bytes) && steps.sync(temporary.fd) == 0 && temporary.Link(target, steps)
        && temporary.Close() && temporary.RenameOver(target);
    *unnameable = temporary.unnameable;
    // The reason is taken before the temporary file is cleaned up.
    return replaced ? FileResult() : Errno();
}

// Names an unnamed file through /proc, which links the open file itself.
// (Linking the descriptor with AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH.)
int LinkThroughProc(int fd, const char *path)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return linkat(AT_FDCWD, self.constData(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

} // namespace

WriteSteps::WriteSteps()
    : sync([](int fd) { return fsync(fd); })
    , link(&LinkThroughProc)
{ }

FileResult WriteFileSafely(const QString &name, QByteArrayView bytes, const WriteSteps &steps)
{
    const std::optional<QByteArray> path = ExactPath(name);
    if (!path)
        return FileResult::Failed(Tr("The name holds characters that cannot be written as chosen."));
    const std::optional<QByteArray> target = ResolvedTarget(*path);
    if (!target)
        return Errno();

    std::optional<struct stat> old;
    struct stat info
    { };
    if (stat(target->constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return FileResult::Failed(S_ISDIR(info.st_mode)
                                          ? SystemReason(EISDIR)
                                          : Tr("It is not a regular file; notes are saved only "
                                               "to regular files."));
        }
        if (!MayReplace(*target, info))
            return FileResult::Failed(SystemReason(EACCES));
        old = info;
    } else if (errno != ENOENT) {
        return Errno();
    }

    bool unnameable = false;
    FileResult replaced = Replace(*target, old, bytes, steps, steps.unnamedTemporary, &unnameable);
    if (unnameable)
        replaced = Replace(*target, old, bytes, steps, false, &unnameable);
    if (!replaced.ok)
        return replaced;
    RemoveLeftTemporaries(*target);
    return SyncFolder(*target, steps);
}
