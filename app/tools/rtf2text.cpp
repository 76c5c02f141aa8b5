// rtf2text FILE: loads FILE into the notes box exactly as File > open does
// and writes to standard output the bytes that File > save would then write.
// The exit code is non-zero only when FILE cannot be read.

#include "app/richtextbox.h"
#include "notes/notefile.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    // The notes box is a widget, but this tool needs no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: rtf2text FILE\n");
        return 2;
    }
    const QString name = QFile::decodeName(argv[1]);

    RichTextBox notes;
    const FileResult loaded = notes.LoadFile(name, 0);
    if (!loaded.ok) {
        std::fprintf(stderr, "rtf2text: %s: %s\n", argv[1], qPrintable(loaded.reason));
        return 1;
    }
    const QByteArray bytes = NoteBytes(notes.Text());
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
        return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
