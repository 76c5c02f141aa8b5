#pragma once

#include <QEvent>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

// Keys typed at a window while it was busy, in the order they were typed,
// each with the control that had the keyboard.
class TypedKeys
{
public:
    void Add(QObject *to, const QEvent &key);
    // Hands each key to its control, where that is still there, as if it
    // were typed now; none is kept.
    void Replay();

private:
    struct Key
    {
        QPointer<QObject> to;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Key> m_keys;
};

// Runs `work` in a thread of its own and returns once it has returned,
// while the program goes on drawing its windows. Meanwhile `parent`'s window
// takes no clicks, and what is typed at it waits in `typed`, for the caller
// to hand on once the work's result is in place; Escape there sets `cancel`
// for the work to see, and so does the window closing. Work that takes more
// than half a second shows `label` in a progress window over `parent`,
// which leaves the keyboard where it is; its Cancel (or closing it) sets
// `cancel` too. The program's other windows go on as usual.
void RunInBackground(QWidget *parent, const QString &label, std::atomic_bool &cancel, TypedKeys &typed,
                     const std::function<void()> &work);
