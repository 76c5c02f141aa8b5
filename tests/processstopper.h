#pragma once

// For tests that start programs of their own: a process still running when
// the test stops early is ended, so that no failure leaves one behind.

#include <QProcess>

struct Stopper
{
    QProcess &process;
    ~Stopper()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};
