// rtf2text FILE: loads FILE exactly as File > open does, lays it out as the
// notes box shows it (its width, font and wrap mode), and writes to standard
// output the bytes that File > save would then write. The exit code is
// non-zero only when FILE cannot be read or is refused.

#include "notes/notefile.h"
#include "notes/notelayout.h"
#include "notes/noteload.h"
#include "notes/notetext.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Laying text out needs fonts, not a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: rtf2text FILE\n");
        return 2;
    }
    const QString name = QFile::decodeName(argv[1]);

    QTextDocument notes;
    notes.setDefaultFont(QGuiApplication::font());
    const FileResult loaded = LoadNote(name, &notes);
    if (!loaded.ok) {
        std::fprintf(stderr, "rtf2text: %s: %s\n", argv[1], qPrintable(loaded.reason));
        return 1;
    }
    LayOutAsNotesBox(&notes, QGuiApplication::primaryScreen()->logicalDotsPerInch());
    const QByteArray bytes = NoteBytes(NotesText(notes));
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
        return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
