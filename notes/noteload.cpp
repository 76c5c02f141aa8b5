#include "notes/noteload.h"

#include "notes/notecost.h"
#include "notes/noteheight.h"
#include "notes/notelayout.h"
#include "notes/plaintext.h"
#include "notes/rtf/document/rtffloat.h"
#include "notes/rtf/rtfreader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <QTextTable>

#include <optional>
#include <vector>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("NoteFile", text);
}

std::optional<QByteArray> ReadWholeFile(const QString &name, QString *reason)
{
    // Opening a pipe or a device would wait or never end: only a regular
    // file (or a link to one) is read.
    const QFileInfo info(name);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        *reason = Tr("It is not a regular file.");
        return std::nullopt;
    }
    if (info.size() > kLargestNoteFile) {
        *reason = Tr("It is larger than %1 MB, too large for the notes box.").arg(kLargestNoteFile >> 20);
        return std::nullopt;
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

// What the box does to a built document is not an edit of the user's:
// nothing to undo.
void PrepareForNotesBox(QTextDocument *document, qreal textWidth)
{
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    if (textWidth > 0) {
        FitTabStops(document, textWidth);
        FitFloats(document, textWidth);
    }
    SetWrapMode(document, NotesWrapMode(*document));
    document->setUndoRedoEnabled(undo);
}

// Builds the document (neither way keeps what it builds on the undo stack)
// and tells how tall it will be, measuring each paragraph once. An RTF
// file's paragraphs are measured as they are read, and it stops being read
// as soon as they, with the least its tables take, are too tall to show;
// its tables are measured once it is read, since Qt knows which frame a
// table's paragraphs belong to (which a nested table's width needs) only
// once its building ends.
NotesHeight Build(const QByteArray &bytes, bool rtf, QTextDocument *document, const std::atomic_bool *cancel)
{
    if (!rtf) {
        document->setPlainText(PlainTextFromBytes(bytes));
        return EstimatedNotesHeight(*document);
    }
    NotesHeightTally tally(*document);
    std::vector<const QTextTable *> tables; // the document's own, for as long as it lives
    const auto going = [cancel] { return !(cancel && *cancel); };
    const bool whole
        = ReadRtf(bytes, document,
                  {[&tally, going](const QTextBlock &paragraph) { return going() && tally.Add(paragraph); },
                   [&tally, &tables, going](const QTextTable &table) {
                       tables.push_back(&table);
                       return going() && tally.AddAtLeast(table);
                   }});
    if (!whole)
        return tally.HeightSoFar();
    for (const QTextTable *table : tables) {
        if (!tally.Add(*table))
            break;
    }
    return tally.Height();
}

// The notes box adds up a plain note's height in eighths of a pixel, in an
// int; the estimate is never less than nine tenths of the real height.
constexpr qreal kTallestPlainNotesPixels = 200'000'000;

} // namespace

FileResult LoadNote(const QString &name, QTextDocument *document, NoteFileType type, qreal textWidth,
                    NotesHeight *estimated, const std::atomic_bool *cancel)
{
    QString reason;
    const std::optional<QByteArray> bytes = ReadWholeFile(name, &reason);
    if (!bytes)
        return FileResult::Failed(reason);
    const bool rtf = type == NoteFileType::RichText && LooksLikeRtf(*bytes);
    reason = WhyTooLarge(rtf ? ShapeOfRtf(*bytes) : ShapeOfPlainText(*bytes), MemoryBudget());
    if (!reason.isEmpty())
        return FileResult::Failed(reason);

    const NotesHeight height = Build(*bytes, rtf, document, cancel);
    if (cancel && *cancel) {
        document->clear();
        return FileResult::Cancelled();
    }
    if (height.tallestParagraph > kTallestParagraphPixels) {
        document->clear();
        return FileResult::Failed(
            Tr("The file holds %1 with a paragraph too tall for the notes box to show (its fonts, spacing "
               "or pictures are too large for its length).")
                .arg(FileSizeText(bytes->size())));
    }
    // Plain text is laid out as plain text, block by block (the notes box's
    // plain layout), which knows no page to pass: only what its heights are
    // counted in bounds it.
    if (height.total > (rtf ? kTallestNotesPixels : kTallestPlainNotesPixels)) {
        document->clear();
        return FileResult::Failed(Tr("The file holds %1, too long for the notes box to show: its text would "
                                     "be taller than the box can scroll.")
                                      .arg(FileSizeText(bytes->size())));
    }
    PrepareForNotesBox(document, textWidth);
    if (estimated)
        *estimated = height;
    return {};
}
