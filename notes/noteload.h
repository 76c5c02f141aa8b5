#pragma once

#include "notes/fileresult.h"
#include "notes/noteheight.h"

#include <QString>

#include <atomic>

class QTextDocument;

// How File > open reads a file: as rich text (RTF, or plain text when the
// file is not RTF) or always as plain text.
enum class NoteFileType { RichText, PlainText };

// The largest file File > open reads at all; a larger one is something else
// picked by mistake.
inline constexpr qint64 kLargestNoteFile = qint64(256) << 20;

// Where an open's time went, for rtf2text --profile: nanoseconds of a steady
// clock, each phase apart. A load given none looks at no clock.
struct NoteLoadProfile
{
    // The file and its shape, and the reader around the document it builds
    // (tokenizer, interpreter, decoding text and pictures): what the build
    // and the estimate, which take turns with it, leave of the time.
    qint64 readNanoseconds = 0;
    qint64 shapeNanoseconds = 0; // of the reading: the shape checked before building
    qint64 pictureNanoseconds = 0; // of the reading: decoding pictures
    qint64 metafileRecords = 0; // played
    // Building in Qt's document (formats, runs, blocks, pictures, tables),
    // and readying it for the notes box.
    qint64 buildNanoseconds = 0;
    // The height estimate, paragraph by paragraph and table by table.
    qint64 estimateNanoseconds = 0;
    // From the document built, in its thread, to the notes box holding it
    // and showing its start; the box sets it.
    qint64 handOverNanoseconds = 0;
};

// Builds `document` from the file `name`. Fails, with the document as it
// was, when the file is not a regular file, cannot be read, or would take
// more memory or paragraphs than the notes box can hold (checked from the
// file's bytes before building anything); fails with the document emptied
// when, once built, a paragraph is too tall to show, or a paragraph or a
// table of the notes' own too slow to lay out (see CostliestLayoutPiece). On
// success the document is ready for the notes box, in one step that records
// nothing to undo: its wrap mode suits its text (see NotesWrapMode), and where
// `textWidth` (the box's text width) is given, its tab stops are fitted to
// it (see FitTabStops), and floats too wide to leave text beside them go
// into the flow (see FitFloats). `height`, where given, receives its estimated height
// (see EstimatedNotesHeight). Once `cancel` (where given) is set, an RTF
// file stops being read, and the load fails as cancelled. `profile`, where
// given, receives where the time went. Safe to run in a thread of its own,
// with a document made there.
FileResult LoadNote(const QString &name, QTextDocument *document, NoteFileType type = NoteFileType::RichText,
                    qreal textWidth = 0, NotesHeight *height = nullptr,
                    const std::atomic_bool *cancel = nullptr, NoteLoadProfile *profile = nullptr);
