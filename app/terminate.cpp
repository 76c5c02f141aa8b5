#include "app/terminate.h"

#include "app/kestrum.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The signal handler only writes a byte; the windows are closed from the
// event loop that reads it, whichever loop (a question's own) is running.
int terminatePipe[2] = {-1, -1};

void OnTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(terminatePipe[1], &byte, 1);
}

void EndAllWindows()
{
    char byte = 0;
    while (read(terminatePipe[0], &byte, 1) > 0) { }
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<Kestrum *>(window))
            main->endUnasked();
    }
    // Open questions and dialogs first, then every other window.
    QApplication::closeAllWindows();
}

} // namespace

void EndOnTerminate()
{
    if (terminatePipe[0] >= 0 || pipe2(terminatePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(terminatePipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, EndAllWindows);
    struct sigaction action
    { };
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}
