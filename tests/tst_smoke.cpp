// Starts the real program on an X server (run under xvfb-run), waits for its
// main window, asks the window to close the way a window manager's close
// button does, and expects the program to end cleanly.

#include <QProcess>
#include <QtTest>
#include <memory>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

QByteArray Property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    auto *reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr);
    QByteArray value;
    if (reply)
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

// The top-level windows titled `title` that are mapped.
QList<xcb_window_t> MappedWindows(xcb_connection_t *c, const QByteArray &title)
{
    QList<xcb_window_t> found;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return found;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    const xcb_atom_t netName = Atom(c, "_NET_WM_NAME"), utf8 = Atom(c, "UTF8_STRING");
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        auto *attrs = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool mapped = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attrs);
        if (mapped && Property(c, children[i], netName, utf8) == title)
            found << children[i];
    }
    free(tree);
    return found;
}

void RequestClose(xcb_connection_t *c, xcb_window_t w)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = Atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

} // namespace

class tst_Smoke : public QObject
{
    Q_OBJECT
private slots:
    void startsShowsAndEndsWithItsWindow();
};

void tst_Smoke::startsShowsAndEndsWithItsWindow()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server: run under xvfb-run");
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    xcb_connection_t *c = connection.get();
    QVERIFY(!xcb_connection_has_error(c));

    QProcess kestrum;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    kestrum.setProcessEnvironment(env);
    kestrum.setProcessChannelMode(QProcess::ForwardedChannels);
    kestrum.start(QStringLiteral(KESTRUM_BINARY), {});
    QVERIFY(kestrum.waitForStarted());

    QList<xcb_window_t> windows;
    QTRY_VERIFY_WITH_TIMEOUT(!(windows = MappedWindows(c, "Kestrum")).isEmpty(), 20000);
    QCOMPARE(windows.size(), 1);

    RequestClose(c, windows.first());
    QVERIFY(kestrum.waitForFinished(20000));
    QCOMPARE(kestrum.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kestrum.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_Smoke)
#include "tst_smoke.moc"
