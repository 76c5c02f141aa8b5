#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// How reading or writing a file went; on failure `reason` is the system's
// explanation, fit to show the user.
struct FileResult
{
    bool ok = true;
    QString reason;

    static FileResult Failed(const QString &why) { return {false, why}; }
};

// The bytes of a note file: the notes' text (lines separated by CR LF) in
// UTF-8 without a byte order mark, then one CR LF; nothing at all for empty
// notes.
QByteArray NoteBytes(const QString &text);

// Replaces the file `name` with `bytes` as a whole or not at all: the bytes
// go to a temporary file beside it that is renamed over it only once every
// byte is on disk. The old file's permissions are kept, and a symbolic link
// is followed so that the file it points to is replaced, not the link.
FileResult WriteFileSafely(const QString &name, QByteArrayView bytes);

// Saves the notes' text to `name`; empty notes create or change no file.
FileResult SaveNotes(const QString &name, const QString &text);
