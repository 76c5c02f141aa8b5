#pragma once

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

// Runs `work` in a thread of its own and returns once it has returned,
// while the program goes on drawing its windows (the user's input waits).
// Work that takes more than half a second shows `label` in a progress
// window over `parent`, whose Cancel (or closing it) sets `cancel` for the
// work to see; input then goes to that window alone.
void RunInBackground(QWidget *parent, const QString &label, std::atomic_bool &cancel,
                     const std::function<void()> &work);
