#include "notes/notefile.h"

#include "notes/rtf/rtfreader.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray NoteBytes(const QString &text)
{
    if (text.isEmpty())
        return {};
    QByteArray bytes = text.toUtf8();
    bytes.append("\r\n");
    return bytes;
}

FileResult SaveNotes(const QString &name, const QString &text, const WriteSteps &steps)
{
    if (text.isEmpty())
        return {};
    return WriteFileSafely(name, NoteBytes(text), steps);
}

bool HoldsRtf(const QString &name)
{
    const QByteArray path = QFile::encodeName(name);
    // Never opens a FIFO or a device, where opening or reading could wait
    // forever or have effects of its own.
    struct stat before
    { };
    if (stat(path.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return false;
    const int fd = open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info
    { };
    char start[5] = {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const ssize_t got = regular ? read(fd, start, sizeof start) : 0;
    close(fd);
    return got == ssize_t(sizeof start) && LooksLikeRtf(QByteArrayView(start, sizeof start));
}
