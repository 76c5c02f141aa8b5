// rtf2text [--profile] FILE: opens FILE in the notes box of a main window
// exactly as File > open does, offscreen, waits while the window lays it out
// to its end, and writes to standard output the bytes that File > save would
// then write. The exit code is non-zero only when FILE cannot be read or is
// refused.
//
// --profile then tells on standard error where the time went, a line a
// phase, each with its milliseconds and the counts that drive it: read (the
// file, its shape and the reader, pictures decoded included), build (in
// Qt's document), estimate (the notes' height), hand-over (to the box, in
// the window's thread), layout (Qt's, on to the notes' end) and first paint
// (the box's first screen, painted right after the hand-over).

#include "app/kestrum.h"
#include "app/richtextbox.h"
#include "notes/notefile.h"
#include "notes/noteload.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cstdio>
#include <cstring>

namespace {

// What makes a document costly to build and lay out.
struct DocumentCounts
{
    qsizetype paragraphs = 0;
    qsizetype cells = 0;
    qsizetype fonts = 0; // of family, size and style, each a font Qt loads
    qsizetype pictures = 0;
};

// A table's cells, merged ones once, and those of the tables inside it.
qsizetype CellsIn(const QTextFrame &frame)
{
    qsizetype cells = 0;
    for (const QTextFrame *child : frame.childFrames()) {
        if (const auto *table = qobject_cast<const QTextTable *>(child)) {
            for (int row = 0; row < table->rows(); ++row) {
                for (int column = 0; column < table->columns(); ++column) {
                    const QTextTableCell cell = table->cellAt(row, column);
                    cells += cell.row() == row && cell.column() == column;
                }
            }
        }
        cells += CellsIn(*child);
    }
    return cells;
}

qsizetype PicturesIn(const QTextBlock &block)
{
    qsizetype pictures = 0;
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        if (fragment.fragment().charFormat().isImageFormat())
            pictures += fragment.fragment().length();
    }
    return pictures;
}

// The fonts the text is set in: the formats its runs use, each looked at
// once.
qsizetype FontsOf(const QTextDocument &document)
{
    QSet<int> used;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            used.insert(fragment.fragment().charFormatIndex());
    }
    const QList<QTextFormat> formats = document.allFormats();
    QSet<QString> fonts;
    for (const int index : used) {
        const QTextCharFormat format = formats.at(index).toCharFormat();
        if (format.isImageFormat())
            continue;
        const QFont font = format.font().resolve(document.defaultFont());
        fonts.insert(QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(font.family())
                         .arg(font.pointSizeF())
                         .arg(font.pixelSize())
                         .arg(font.weight())
                         .arg(font.style()));
    }
    return fonts.size();
}

DocumentCounts CountsOf(const QTextDocument &document)
{
    DocumentCounts counts;
    counts.paragraphs = document.blockCount();
    counts.cells = CellsIn(*document.rootFrame());
    counts.fonts = FontsOf(document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        counts.pictures += PicturesIn(block);
    return counts;
}

// The paragraphs and pictures of the box's first screen, once laid out.
struct InSight
{
    qsizetype paragraphs = 0;
    qsizetype pictures = 0;
};

InSight FirstScreenOf(const RichTextBox &notes)
{
    const QTextDocument &document = *notes.document();
    const QAbstractTextDocumentLayout &layout = *document.documentLayout();
    const qreal bottom = notes.viewport()->height();
    InSight sight;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout.blockBoundingRect(block);
        if (box.top() > bottom) {
            // Cells side by side come one after another in the text.
            if (document.frameAt(block.position()) == document.rootFrame())
                break;
            continue;
        }
        ++sight.paragraphs;
        sight.pictures += PicturesIn(block);
    }
    return sight;
}

double Milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

long long Count(qsizetype count)
{
    return static_cast<long long>(count);
}

// What File > open measured, with what Open measured after it.
struct Profile
{
    NoteLoadProfile load;
    qint64 firstPaintNanoseconds = 0;
    qint64 layoutNanoseconds = 0;
};

// A line a phase, each with the counts that drive it.
QByteArray PhaseLines(const Profile &profile, const RichTextBox &notes, qint64 bytes)
{
    const NoteLoadProfile &load = profile.load;
    const DocumentCounts counts = CountsOf(*notes.document());
    const InSight sight = FirstScreenOf(notes);
    const long long paragraphs = Count(counts.paragraphs);
    QString lines;
    lines += QString::asprintf("rtf2text: read %.1f ms (shape check %.1f ms, pictures %.1f ms): %lld bytes, "
                               "%lld pictures, %lld metafile records\n",
                               Milliseconds(load.readNanoseconds), Milliseconds(load.shapeNanoseconds),
                               Milliseconds(load.pictureNanoseconds), static_cast<long long>(bytes),
                               Count(counts.pictures), static_cast<long long>(load.metafileRecords));
    lines += QString::asprintf(
        "rtf2text: build %.1f ms: %lld paragraphs, %lld cells, %lld fonts, %lld pictures\n",
        Milliseconds(load.buildNanoseconds), paragraphs, Count(counts.cells), Count(counts.fonts),
        Count(counts.pictures));
    lines += QString::asprintf("rtf2text: estimate %.1f ms: %lld paragraphs, %lld cells\n",
                               Milliseconds(load.estimateNanoseconds), paragraphs, Count(counts.cells));
    lines += QString::asprintf("rtf2text: hand-over %.1f ms: %lld paragraphs\n",
                               Milliseconds(load.handOverNanoseconds), paragraphs);
    lines += QString::asprintf(
        "rtf2text: layout %.1f ms: %lld paragraphs, %lld cells, %lld fonts, %lld pictures, %.0f px tall\n",
        Milliseconds(profile.layoutNanoseconds), paragraphs, Count(counts.cells), Count(counts.fonts),
        Count(counts.pictures), notes.document()->documentLayout()->documentSize().height());
    lines += QString::asprintf("rtf2text: first paint %.1f ms: %lld paragraphs, %lld pictures in sight\n",
                               Milliseconds(profile.firstPaintNanoseconds), Count(sight.paragraphs),
                               Count(sight.pictures));
    return lines.toUtf8();
}

// Opens the file as File > open does and waits for its layout; where
// `phases` is given, it receives a line a phase. The first screen is
// painted at once, as the window would paint it next, before Qt lays out
// the rest.
FileResult Open(RichTextBox &notes, const QString &file, QByteArray *phases)
{
    if (!phases) {
        FileResult loaded = notes.LoadFile(file, NoteFileType::RichText);
        if (loaded.ok)
            WaitUntilLaidOut(notes);
        return loaded;
    }
    Profile profile;
    FileResult loaded = notes.LoadFile(file, NoteFileType::RichText, &profile.load);
    if (!loaded.ok)
        return loaded;
    QElapsedTimer timer;
    timer.start();
    notes.viewport()->repaint();
    profile.firstPaintNanoseconds = timer.nsecsElapsed();
    timer.restart();
    WaitUntilLaidOut(notes);
    profile.layoutNanoseconds = timer.nsecsElapsed();
    *phases = PhaseLines(profile, notes, QFileInfo(file).size());
    return loaded;
}

} // namespace

int main(int argc, char *argv[])
{
    // Laying text out needs fonts, not a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool profile = argc == 3 && std::strcmp(argv[1], "--profile") == 0;
    if (argc != 2 && !profile) {
        std::fprintf(stderr, "usage: rtf2text [--profile] FILE\n");
        return 2;
    }
    const char *file = argv[argc - 1];
    Kestrum window;
    window.show();
    auto *notes = window.findChild<RichTextBox *>(QStringLiteral("notes"));
    QByteArray phases;
    const FileResult loaded = Open(*notes, QFile::decodeName(file), profile ? &phases : nullptr);
    if (!loaded.ok) {
        std::fprintf(stderr, "rtf2text: %s: %s\n", file, qPrintable(loaded.reason));
        return 1;
    }
    const QByteArray bytes = NoteBytes(notes->Text());
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
        || std::fflush(stdout) != 0)
        return 1;
    std::fputs(phases.constData(), stderr);
    return 0;
}
