#include "notes/noteload.h"

#include "notes/layoutcost.h"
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

#include <chrono>
#include <optional>
#include <vector>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("NoteFile", text);
}

using ProfileClock = std::chrono::steady_clock;

qint64 NanosecondsSince(ProfileClock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(ProfileClock::now() - start).count();
}

// Adds the time it lives to `*nanoseconds`, where that is given: a phase of
// a profiled load.
class PhaseTime
{
public:
    explicit PhaseTime(qint64 *nanoseconds)
        : m_nanoseconds(nanoseconds)
        , m_start(nanoseconds ? ProfileClock::now() : ProfileClock::time_point())
    { }
    ~PhaseTime()
    {
        if (m_nanoseconds)
            *m_nanoseconds += NanosecondsSince(m_start);
    }
    PhaseTime(const PhaseTime &) = delete;
    PhaseTime &operator=(const PhaseTime &) = delete;

private:
    qint64 *m_nanoseconds;
    ProfileClock::time_point m_start;
};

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

NotesHeight BuildPlain(const QByteArray &bytes, QTextDocument *document, NoteLoadProfile *profile)
{
    const QString text = PlainTextFromBytes(bytes);
    {
        const PhaseTime building(profile ? &profile->buildNanoseconds : nullptr);
        document->setPlainText(text);
    }
    const PhaseTime estimating(profile ? &profile->estimateNanoseconds : nullptr);
    return EstimatedNotesHeight(*document);
}

// Builds the document (neither way keeps what it builds on the undo stack)
// and tells how tall it will be, measuring each paragraph once. An RTF
// file's paragraphs are measured as they are read, and it stops being read
// as soon as they, with the least its tables take, are too tall to show;
// its tables are measured once it is read, since Qt knows which frame a
// table's paragraphs belong to (which a nested table's width needs) only
// once its building ends.
NotesHeight Build(const QByteArray &bytes, bool rtf, QTextDocument *document, const std::atomic_bool *cancel,
                  NoteLoadProfile *profile)
{
    if (!rtf)
        return BuildPlain(bytes, document, profile);
    qint64 *estimating = profile ? &profile->estimateNanoseconds : nullptr;
    RtfReadProfile reading;
    NotesHeightTally tally(*document);
    std::vector<const QTextTable *> tables; // the document's own, for as long as it lives
    const auto going = [cancel] { return !(cancel && *cancel); };
    const bool whole = ReadRtf(bytes, document,
                               {[&tally, going, estimating](const QTextBlock &paragraph) {
                                    const PhaseTime estimate(estimating);
                                    return going() && tally.Add(paragraph);
                                },
                                [&tally, &tables, going, estimating](const QTextTable &table) {
                                    const PhaseTime estimate(estimating);
                                    tables.push_back(&table);
                                    return going() && tally.AddAtLeast(table);
                                }},
                               profile ? &reading : nullptr);
    if (profile) {
        profile->buildNanoseconds += reading.buildNanoseconds;
        profile->pictureNanoseconds += reading.pictureNanoseconds;
        profile->metafileRecords += reading.metafileRecords;
    }
    if (!whole)
        return tally.HeightSoFar();
    const PhaseTime estimate(estimating);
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
                    NotesHeight *estimated, const std::atomic_bool *cancel, NoteLoadProfile *profile)
{
    const ProfileClock::time_point start = profile ? ProfileClock::now() : ProfileClock::time_point();
    if (profile)
        *profile = {};
    QString reason;
    const std::optional<QByteArray> bytes = ReadWholeFile(name, &reason);
    if (!bytes)
        return FileResult::Failed(reason);
    const bool rtf = type == NoteFileType::RichText && LooksLikeRtf(*bytes);
    {
        const PhaseTime checking(profile ? &profile->shapeNanoseconds : nullptr);
        reason = WhyTooLarge(rtf ? ShapeOfRtf(*bytes) : ShapeOfPlainText(*bytes), MemoryBudget());
    }
    if (!reason.isEmpty())
        return FileResult::Failed(reason);

    const NotesHeight height = Build(*bytes, rtf, document, cancel, profile);
    if (profile)
        profile->readNanoseconds
            = NanosecondsSince(start) - profile->buildNanoseconds - profile->estimateNanoseconds;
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
    // Plain text is one run a paragraph, of a length already bounded.
    if (rtf) {
        reason = WhyTooSlowToLayOut(CostliestLayoutPiece(*document), bytes->size());
        if (!reason.isEmpty()) {
            document->clear();
            return FileResult::Failed(reason);
        }
    }
    {
        const PhaseTime building(profile ? &profile->buildNanoseconds : nullptr);
        PrepareForNotesBox(document, textWidth);
    }
    if (estimated)
        *estimated = height;
    return {};
}
