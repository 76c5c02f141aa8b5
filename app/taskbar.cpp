#include "app/taskbar.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(KESTRUM_HAVE_XCB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#else
#undef KESTRUM_HAVE_XCB
#endif

#ifdef KESTRUM_HAVE_XCB
namespace {

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    const auto cookie = xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

} // namespace
#endif

void KeepOutOfTaskbar(QWidget *window)
{
#ifdef KESTRUM_HAVE_XCB
    // The offscreen platform offers the X11 interface too, with no
    // connection, and its window ids name no X window.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    // Qt merges its own states into this property when it maps the window.
    const xcb_atom_t states[] = {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), Atom(c, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(c);
#else
    Q_UNUSED(window);
#endif
}
