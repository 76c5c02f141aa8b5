#pragma once

// The notes box of a shown main window, as the benchmarks that open notes
// drive it: the waits a player sees there, timed from the window's own
// painting, and the command line and scratch files those benchmarks share.

#include "app/kestrum.h"
#include "app/richtextbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QStringList>
#include <QTextCursor>

#include <algorithm>
#include <vector>

// The notes box of `window`, shown, with the events of showing it handled.
inline RichTextBox *ShownNotes(Kestrum &window)
{
    window.show();
    auto *notes = window.findChild<RichTextBox *>(QStringLiteral("notes"));
    QApplication::processEvents();
    return notes;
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

// Runs the event loop until the notes are painted; the nanoseconds since
// `since` started.
inline qint64 UntilPainted(PaintSeen &paint, const QElapsedTimer &since)
{
    paint.seen = false;
    while (!paint.seen)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return since.nsecsElapsed();
}

// What a player waits for once an open (or a paste) is done, in
// nanoseconds: the first screen and the whole layout since the open began,
// and Ctrl+End pressed right after the first screen.
struct ScreenWaits
{
    qint64 firstScreen = 0;
    qint64 toTheEnd = 0;
    qint64 laidOut = 0;
};

inline ScreenWaits AwaitScreens(RichTextBox *notes, PaintSeen &paint, const QElapsedTimer &sinceOpen)
{
    ScreenWaits waits;
    notes->viewport()->update();
    waits.firstScreen = UntilPainted(paint, sinceOpen);
    QElapsedTimer toTheEnd;
    toTheEnd.start();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(notes, &end);
    waits.toTheEnd = UntilPainted(paint, toTheEnd);
    WaitUntilLaidOut(*notes);
    waits.laidOut = sinceOpen.nsecsElapsed();
    return waits;
}

// Puts the notes' cursor at `position`, within the text, and lets the
// window catch up, so that a key timed next costs only itself.
inline void PutCursorAt(RichTextBox *notes, int position)
{
    QTextCursor cursor = notes->textCursor();
    cursor.setPosition(std::clamp(position, 0, notes->document()->characterCount() - 1));
    notes->setTextCursor(cursor);
    QApplication::processEvents();
}

// The sizes in megabytes the command line names after the program, or
// `defaults` where it names none.
inline std::vector<int> SizesInMegabytes(const QStringList &arguments, const std::vector<int> &defaults)
{
    std::vector<int> sizes;
    for (const QString &arg : arguments.mid(1))
        sizes.push_back(arg.toInt());
    return sizes.empty() ? defaults : sizes;
}

// Writes `bytes` as the whole of the file `name`; false where it cannot.
inline bool WriteNoteFile(const QString &name, const QByteArray &bytes)
{
    QFile out(name);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}
