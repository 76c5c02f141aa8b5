#pragma once

#include "notes/fileresult.h"
#include "notes/safewrite.h"

#include <QByteArray>
#include <QString>

// The bytes of a note file: the notes' text (lines separated by CR LF) in
// UTF-8 without a byte order mark, then one CR LF; nothing at all for empty
// notes.
QByteArray NoteBytes(const QString &text);

// Saves the notes' text to `name` (see WriteFileSafely); empty notes create
// or change no file.
FileResult SaveNotes(const QString &name, const QString &text, const WriteSteps &steps = {});

// True when `name` is (or links to) a regular file that holds RTF, whose
// formatting a save of plain notes would throw away.
bool HoldsRtf(const QString &name);
