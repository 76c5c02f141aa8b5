// Shows each window in turn and prints where it stands on the screen, in
// device-independent pixels, one line each: "screen available x y w h" once,
// then "WINDOW client x y w h" (the client area below any menu bar) and
// "WINDOW frame x y w h" (with the window system's frame). tst_placement runs
// it on screens of different sizes and scales.

#include "tests/programwindows.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QScreen>
#include <QTextStream>
#include <QWindow>

namespace {

void Print(QTextStream &out, const QString &what, const QString &kind, const QRect &rect)
{
    out << what << ' ' << kind << ' ' << rect.x() << ' ' << rect.y() << ' ' << rect.width() << ' '
        << rect.height() << '\n';
}

QRect ClientArea(const QWidget *window)
{
    const auto *main = qobject_cast<const QMainWindow *>(window);
    const QWidget *client = main ? main->centralWidget() : window;
    return {client->mapToGlobal(QPoint(0, 0)), client->size()};
}

// A window manager frames and places a window some time after it is
// mapped, and the program may move it once it knows the frame: the window
// is taken as placed when its place has held for a while after it was
// exposed.
bool ShownAndSettled(QWidget *window)
{
    window->show();
    const QDeadlineTimer deadline(10000);
    while (!window->windowHandle() || !window->windowHandle()->isExposed()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const int settleMs = QGuiApplication::platformName() == QLatin1String("offscreen") ? 0 : 500;
    QRect last = window->windowHandle()->frameGeometry();
    QDeadlineTimer still(settleMs);
    while (!still.hasExpired() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (window->windowHandle()->frameGeometry() != last) {
            last = window->windowHandle()->frameGeometry();
            still.setRemainingTime(settleMs);
        }
    }
    return !deadline.hasExpired();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    Print(out, QStringLiteral("screen"), QStringLiteral("available"),
          QGuiApplication::primaryScreen()->availableGeometry());
    for (const auto &make : WindowMakers()) {
        const std::unique_ptr<QWidget> window = make();
        if (!ShownAndSettled(window.get())) {
            QTextStream(stderr) << window->objectName() << " was not shown within 10 s\n";
            return 1;
        }
        Print(out, window->objectName(), QStringLiteral("client"), ClientArea(window.get()));
        Print(out, window->objectName(), QStringLiteral("frame"), window->windowHandle()->frameGeometry());
    }
    return 0;
}
