// rtf2text FILE: opens FILE in the notes box of a main window exactly as
// File > open does, offscreen, waits while the window lays it out to its
// end, and writes to standard output the bytes that File > save would then
// write. The exit code is non-zero only when FILE cannot be read or is
// refused.

#include "app/kestrum.h"
#include "app/richtextbox.h"
#include "notes/notefile.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Laying text out needs fonts, not a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: rtf2text FILE\n");
        return 2;
    }
    Kestrum window;
    window.show();
    auto *notes = window.findChild<RichTextBox *>(QStringLiteral("notes"));
    const FileResult loaded = notes->LoadFile(QFile::decodeName(argv[1]), NoteFileType::RichText);
    if (!loaded.ok) {
        std::fprintf(stderr, "rtf2text: %s: %s\n", argv[1], qPrintable(loaded.reason));
        return 1;
    }
    WaitUntilLaidOut(*notes);
    const QByteArray bytes = NoteBytes(notes->Text());
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
        return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
