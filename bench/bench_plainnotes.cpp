// What a player waits for with a long note file of plain prose (a .kst file
// as File > save writes it), opened in the notes box of a main window as
// File > open does: the open itself, the first screen, Ctrl+End right after
// it, the whole layout, and a key typed at the start, the middle and the
// end (each until the notes are painted again), in milliseconds, for each
// size (megabytes; 10, 32 and 50 unless given).
//
//   bench_plainnotes [MB...]
#include "app/kestrum.h"
#include "app/richtextbox.h"
#include "bench/noteswindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qsizetype kMegabyte = qsizetype(1024) * 1024;

// About `size` bytes of prose in paragraphs of some 600 characters, lines
// ended by CR LF.
QByteArray PlainProse(qsizetype size)
{
    static const char *const kWords[]
        = {"the",  "party", "rests", "at",        "inn",  "where", "a",  "dragon",   "rolls", "three",
           "dice", "and",   "gets",  "seventeen", "gold", "sword", "of", "Grünwald", "night", "crossroads"};
    constexpr int kWordCount = int(sizeof kWords / sizeof kWords[0]);
    QByteArray prose;
    prose.reserve(size + 1024);
    unsigned next = 12345;
    for (int paragraph = 0; prose.size() < size; ++paragraph) {
        prose += "Night " + QByteArray::number(paragraph) + ":";
        for (int length = 0; length < 600;) {
            next = next * 1103515245u + 12345u;
            const QByteArray word = kWords[(next >> 16) % kWordCount];
            prose += ' ' + word;
            length += int(word.size()) + 1;
        }
        prose += ".\r\n";
    }
    return prose;
}

double Milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

// Milliseconds a key takes, typed at `position` and shown; the median of
// seven.
double KeyMilliseconds(RichTextBox *notes, PaintSeen &paint, int position)
{
    PutCursorAt(notes, position);
    std::vector<double> keys;
    for (int k = 0; k < 7; ++k) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(notes, &press);
        keys.push_back(Milliseconds(UntilPainted(paint, timer)));
    }
    std::sort(keys.begin(), keys.end());
    return keys[keys.size() / 2];
}

void Measure(const QString &file, double megabytes)
{
    Kestrum window;
    RichTextBox *notes = ShownNotes(window);
    PaintSeen paint(notes->viewport());
    QElapsedTimer timer;
    timer.start();
    const FileResult loaded = notes->LoadFile(file);
    const double open = Milliseconds(timer.nsecsElapsed());
    if (!loaded.ok) {
        std::printf("%8.1f refused: %s\n", megabytes, qPrintable(loaded.reason));
        return;
    }
    const ScreenWaits waits = AwaitScreens(notes, paint, timer);
    const int length = notes->document()->characterCount();
    const double start = KeyMilliseconds(notes, paint, 0);
    const double middle = KeyMilliseconds(notes, paint, length / 2);
    const double last = KeyMilliseconds(notes, paint, length);
    std::printf("%8.1f %10.0f %10.0f %10.1f %10.0f %10.2f %10.2f %10.2f %12.0f  %s\n", megabytes, open,
                Milliseconds(waits.firstScreen), Milliseconds(waits.toTheEnd), Milliseconds(waits.laidOut),
                start, middle, last, notes->document()->documentLayout()->documentSize().height(),
                notes->document()->documentLayout()->metaObject()->className());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<int> sizes = SizesInMegabytes(app.arguments(), {10, 32, 50});

    QTemporaryDir dir;
    std::printf("%8s %10s %10s %10s %10s %10s %10s %10s %12s  %s\n", "MB", "open ms", "screen ms", "Ctrl+End",
                "laid out", "key start", "key mid", "key end", "height px", "layout");
    for (const int size : sizes) {
        const QByteArray prose = PlainProse(size * kMegabyte);
        const QString file = dir.filePath(QStringLiteral("notes.kst"));
        if (!WriteNoteFile(file, prose))
            return 1;
        Measure(file, double(prose.size()) / kMegabyte);
    }
    return 0;
}
