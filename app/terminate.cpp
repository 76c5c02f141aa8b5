#include "app/terminate.h"

#include "app/kestrum.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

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

void CloseEveryWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<Kestrum *>(window))
            main->endUnasked();
    }
    // Open questions and dialogs first, then every other window.
    QApplication::closeAllWindows();
}

// Qt 6.4 on Wayland receives a window's frame callbacks on a thread of its
// own. A window closed while that thread handles the callback of its last
// frame has the callback destroyed twice, and the program aborts
// (wl_proxy_unref's assertion) instead of ending. A session that ends sends
// SIGTERM at any moment, right after a frame too, so on Wayland the windows
// close only once each shown window's last frame is back: Qt holds an
// update request until then. Such a window is not painted again. A
// compositor sends no frames for a window it does not show (a minimised
// one), so the wait ends after half a second, unnoticed at the end of a
// session.
class FrameWait : public QObject
{
public:
    FrameWait()
    {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->handle()) {
                watched.append(window);
                waiting.insert(window);
                window->installEventFilter(this);
                window->requestUpdate();
            }
        }
        QTimer::singleShot(frameTimeoutMs, this, &FrameWait::end);
        if (waiting.isEmpty())
            end();
    }

protected:
    // The windows close from here, before anything can paint and ask for
    // another frame.
    bool eventFilter(QObject *window, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        waiting.remove(window);
        if (waiting.isEmpty())
            end();
        return true;
    }

private:
    static constexpr int frameTimeoutMs = 500;

    void end()
    {
        if (ended)
            return;
        ended = true;
        for (const QPointer<QWindow> &window : std::as_const(watched)) {
            if (window)
                window->removeEventFilter(this);
        }
        CloseEveryWindow();
        deleteLater();
    }

    QList<QPointer<QWindow>> watched;
    QSet<QObject *> waiting;
    bool ended = false;
};

void EndAllWindows()
{
    char byte = 0;
    while (read(terminatePipe[0], &byte, 1) > 0) { }
    static QPointer<FrameWait> waitingForFrames;
    if (waitingForFrames)
        return;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        waitingForFrames = new FrameWait; // closes the windows and deletes itself
    else
        CloseEveryWindow();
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
    // Ctrl+C in the terminal it was started from, and that terminal closing,
    // end it the same way.
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}
