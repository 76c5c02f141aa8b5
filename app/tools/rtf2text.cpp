// rtf2text [--profile] FILE: opens FILE in the notes box of a main window
// exactly as File > open does, offscreen, waits while the window lays it out
// to its end, and writes to standard output the bytes that File > save would
// then write. The exit code is non-zero only when FILE cannot be read or is
// refused.
//
// --profile then tells on standard error where the time went, a line a
// phase in the order a player meets them: the open (File > open's one call:
// the file read, checked, built, its height estimated and handed to the
// box), the box's first paint, and Qt's layout on to the notes' end; each
// with its milliseconds and what drives it.

#include "app/kestrum.h"
#include "app/richtextbox.h"
#include "notes/notefile.h"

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
    qsizetype fonts = 0; // families the text is set in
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

DocumentCounts CountsOf(const QTextDocument &document)
{
    DocumentCounts counts;
    counts.paragraphs = document.blockCount();
    counts.cells = CellsIn(*document.rootFrame());
    QSet<QString> families;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.isImageFormat())
                counts.pictures += fragment.fragment().length();
            else
                families.insert(format.font().family());
        }
    }
    counts.fonts = families.size();
    return counts;
}

// Opens the file as File > open does and waits for its layout; where
// `profile` is given, it receives a line a phase.
FileResult Open(RichTextBox &notes, const QString &file, QByteArray *profile)
{
    QElapsedTimer timer;
    timer.start();
    FileResult loaded = notes.LoadFile(file, NoteFileType::RichText);
    if (!loaded.ok || !profile) {
        if (loaded.ok)
            WaitUntilLaidOut(notes);
        return loaded;
    }
    const auto open = static_cast<long long>(timer.restart());
    const DocumentCounts counts = CountsOf(*notes.document());
    *profile
        += QString::asprintf("rtf2text: open %lld ms: %lld bytes, %lld paragraphs, %lld cells, %lld fonts, "
                             "%lld pictures\n",
                             open, static_cast<long long>(QFileInfo(file).size()),
                             static_cast<long long>(counts.paragraphs), static_cast<long long>(counts.cells),
                             static_cast<long long>(counts.fonts), static_cast<long long>(counts.pictures))
               .toUtf8();
    timer.restart();
    notes.viewport()->repaint();
    *profile += QString::asprintf("rtf2text: first paint %lld ms\n", static_cast<long long>(timer.restart()))
                    .toUtf8();
    WaitUntilLaidOut(notes);
    const auto layout = static_cast<long long>(timer.restart());
    *profile += QString::asprintf("rtf2text: layout %lld ms: %lld paragraphs, %.0f px tall\n", layout,
                                  static_cast<long long>(counts.paragraphs),
                                  notes.document()->documentLayout()->documentSize().height())
                    .toUtf8();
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
