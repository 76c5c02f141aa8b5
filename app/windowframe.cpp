#include "app/windowframe.h"

#include "app/taskbar.h"
#include "app/twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// How far a run from `start`, `length` long, must move to lie within the
// run of the area; one longer than the area starts where the area starts.
int ShiftOnto(int start, int length, int areaStart, int areaLength)
{
    if (length > areaLength || start < areaStart)
        return areaStart - start;
    const int past = start + length - (areaStart + areaLength);
    return past > 0 ? -past : 0;
}

QScreen *ScreenOf(const QWidget *window, const QRect &frame)
{
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    return screen ? screen : window->screen();
}

// Moves the window as little as brings its frame (as far as the window
// system has told it yet) within the available area of its screen, or, in a
// screen too small for it, its top-left corner there; a window that fits
// stays where it is.
void FitOnScreen(QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    const QRect client = window->geometry();
    const QRect frame = client.marginsAdded(handle ? handle->frameMargins() : QMargins());
    const QScreen *screen = ScreenOf(window, frame);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QPoint shift(ShiftOnto(frame.x(), frame.width(), area.x(), area.width()),
                       ShiftOnto(frame.y(), frame.height(), area.y(), area.height()));
    if (!shift.isNull())
        window->setGeometry(client.translated(shift));
}

// Keeps a window's frame on the screen: once when it shows, and again when
// it is first exposed after that, since an X11 window manager adds its
// frame only when it maps the window.
class OnScreen : public QObject
{
public:
    explicit OnScreen(QWidget *window)
        : QObject(window)
        , window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window shown again after it was minimised (a spontaneous show)
        // stays where the user left it.
        if (watched == window && event->type() == QEvent::Show && !event->spontaneous()) {
            FitOnScreen(window);
            awaitingFrame = true;
            if (QWindow *handle = window->windowHandle())
                handle->installEventFilter(this);
        } else if (watched != window && event->type() == QEvent::Expose && awaitingFrame
                   && window->windowHandle() && window->windowHandle()->isExposed()) {
            awaitingFrame = false;
            FitOnScreen(window);
        }
        return false;
    }

private:
    QWidget *window;
    bool awaitingFrame = false;
};

} // namespace

QIcon ProgramIcon()
{
    // The icon is a resource of this static library, and the linker keeps a
    // static library's resources only when something names them.
    static const bool registered = [] {
        Q_INIT_RESOURCE(kestrum);
        return true;
    }();
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/kestrum/kestrum.svg"));
}

void ApplyFrame(QWidget *window, const WindowFrame &frame, int menuBarHeight)
{
    // A window kept out of the taskbar is a tool window. Qt lets tool windows
    // close without counting them as open windows; here each one keeps the
    // program running like any other.
    Qt::WindowFlags flags = frame.inTaskbar ? Qt::Window : Qt::Tool;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (frame.minimiseButton)
        flags |= Qt::WindowMinimizeButtonHint;
    window->setWindowFlags(flags);
    window->setAttribute(Qt::WA_QuitOnClose, true);
    window->setAttribute(Qt::WA_DeleteOnClose, true);

    window->setWindowTitle(frame.title);
    window->setWindowIcon(ProgramIcon());

    // Window managers refuse to resize or maximise only a window whose
    // minimum and maximum sizes agree.
    QRect client = TwipsToPixels(frame.clientTwips, LogicalDpi(window));
    client.adjust(0, -menuBarHeight, 0, 0);
    window->setGeometry(client);
    window->setFixedSize(client.size());
    new OnScreen(window);

    if (!frame.inTaskbar)
        KeepOutOfTaskbar(window);
}
