#include "app/windowframe.h"

#include "app/taskbar.h"
#include "app/twips.h"

#include <QIcon>
#include <QWidget>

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

    if (!frame.inTaskbar)
        KeepOutOfTaskbar(window);
}
