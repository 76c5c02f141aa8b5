#pragma once

#include "notes/fileresult.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

// The steps of a safe write that a test can replace to make them fail.
struct WriteSteps
{
    // Puts a file's or a folder's data on disk: 0, or -1 with errno set.
    std::function<int(int fd)> sync;
    // An unnamed temporary file (O_TMPFILE) where the file system has them;
    // false takes the named temporary file other file systems need.
    bool unnamedTemporary = true;
    // Gives the unnamed file `fd` the name `path` (through /proc/self/fd):
    // 0, or -1 with errno set. Where it fails (no /proc), the bytes go into a
    // named temporary file instead.
    std::function<int(int fd, const char *path)> link;

    WriteSteps();
};

// Replaces the file `name` with `bytes` as a whole or not at all. The bytes
// go to a temporary file beside it, which is synced and only then renamed
// over the old file; the folder is synced after. An unnamed temporary file
// that cannot be given a name (where /proc is not mounted) is given up for a
// named one, written and synced alike. Any failure leaves the old
// file as it was and no temporary file behind, and says why in the system's
// words. A symbolic link is followed to the file it names; the replaced
// file's permissions are kept, and its owner and group when run as root. A
// file with several names (hard links) is replaced under the name given
// only: the other names keep the old content. Anything but a regular file
// (a FIFO, a device, a socket, a folder) is refused, and so is a name the
// file system cannot spell exactly as given, and a file the user may not
// write (for root: one without any write permission). A save that succeeds
// removes the temporary files that killed saves of the same file left.
FileResult WriteFileSafely(const QString &name, QByteArrayView bytes, const WriteSteps &steps = {});
