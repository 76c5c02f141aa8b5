#include "notes/notefile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// Following more links than this means a loop; the kernel gives up at 40.
constexpr int kMaxLinkDepth = 40;

// The path of the file a save really replaces: `name` itself, or the end of
// the chain of links it starts, even when the last link dangles (saving then
// creates the file it names, as writing through the link would). Nothing
// when the links go round in a loop.
std::optional<QString> ResolvedTarget(const QString &name)
{
    QFileInfo info(name);
    for (int depth = 0; depth < kMaxLinkDepth && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    if (info.isSymLink())
        return std::nullopt;
    return info.filePath();
}

} // namespace

QByteArray NoteBytes(const QString &text)
{
    if (text.isEmpty())
        return {};
    QByteArray bytes = text.toUtf8();
    bytes.append("\r\n");
    return bytes;
}

FileResult WriteFileSafely(const QString &name, QByteArrayView bytes)
{
    const std::optional<QString> target = ResolvedTarget(name);
    if (!target)
        return FileResult::Failed(QString::fromLocal8Bit(std::strerror(ELOOP)));
    QSaveFile file(*target);
    if (!file.open(QIODevice::WriteOnly))
        return FileResult::Failed(file.errorString());
    // QSaveFile buffers: a full disk may only show in the last flush, and
    // commit() would still rename a truncated file over the old one.
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush())
        return FileResult::Failed(file.errorString());
    if (!file.commit())
        return FileResult::Failed(file.errorString());
    return {};
}

FileResult SaveNotes(const QString &name, const QString &text)
{
    if (text.isEmpty())
        return {};
    return WriteFileSafely(name, NoteBytes(text));
}
