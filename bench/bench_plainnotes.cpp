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

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextCursor>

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

// Sees the notes' viewport painted.
class PaintSeen : public QObject
{
public:
    explicit PaintSeen(QWidget *viewport) { viewport->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

// Runs the event loop until the notes are painted; the milliseconds since
// `since` started.
double UntilPainted(PaintSeen &paint, const QElapsedTimer &since)
{
    paint.seen = false;
    while (!paint.seen)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return double(since.nsecsElapsed()) / 1e6;
}

// Milliseconds a key takes, typed at `position` and shown; the median of
// seven.
double KeyMilliseconds(RichTextBox *notes, PaintSeen &paint, int position)
{
    QTextCursor cursor = notes->textCursor();
    cursor.setPosition(std::clamp(position, 0, notes->document()->characterCount() - 1));
    notes->setTextCursor(cursor);
    QApplication::processEvents();
    std::vector<double> keys;
    for (int k = 0; k < 7; ++k) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(notes, &press);
        keys.push_back(UntilPainted(paint, timer));
    }
    std::sort(keys.begin(), keys.end());
    return keys[keys.size() / 2];
}

void Measure(const QString &file, double megabytes)
{
    Kestrum window;
    window.show();
    auto *notes = window.findChild<RichTextBox *>(QStringLiteral("notes"));
    QApplication::processEvents();
    PaintSeen paint(notes->viewport());
    QElapsedTimer timer;
    timer.start();
    const FileResult loaded = notes->LoadFile(file);
    const double open = double(timer.nsecsElapsed()) / 1e6;
    if (!loaded.ok) {
        std::printf("%8.1f refused: %s\n", megabytes, qPrintable(loaded.reason));
        return;
    }
    notes->viewport()->update();
    const double firstScreen = UntilPainted(paint, timer);
    QElapsedTimer toTheEnd;
    toTheEnd.start();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(notes, &end);
    const double ctrlEnd = UntilPainted(paint, toTheEnd);
    WaitUntilLaidOut(*notes);
    const double laidOut = double(timer.nsecsElapsed()) / 1e6;
    const int length = notes->document()->characterCount();
    const double start = KeyMilliseconds(notes, paint, 0);
    const double middle = KeyMilliseconds(notes, paint, length / 2);
    const double last = KeyMilliseconds(notes, paint, length);
    std::printf("%8.1f %10.0f %10.0f %10.1f %10.0f %10.2f %10.2f %10.2f %12.0f  %s\n", megabytes, open,
                firstScreen, ctrlEnd, laidOut, start, middle, last,
                notes->document()->documentLayout()->documentSize().height(),
                notes->document()->documentLayout()->metaObject()->className());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (const QString &arg : app.arguments().mid(1))
        sizes.push_back(arg.toInt());
    if (sizes.empty())
        sizes = {10, 32, 50};

    QTemporaryDir dir;
    std::printf("%8s %10s %10s %10s %10s %10s %10s %10s %12s  %s\n", "MB", "open ms", "screen ms", "Ctrl+End",
                "laid out", "key start", "key mid", "key end", "height px", "layout");
    for (const int size : sizes) {
        const QByteArray prose = PlainProse(size * kMegabyte);
        const QString file = dir.filePath(QStringLiteral("notes.kst"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(prose) != prose.size())
            return 1;
        out.close();
        Measure(file, double(prose.size()) / kMegabyte);
    }
    return 0;
}
