#include "app/kestrum.h"
#include "app/twips.h"
#include "sheets/sheetbox.h"

#include <QAction>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>

#ifdef KESTRUM_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace {

QRect Pixels(const QRect &twips, const QWidget *w)
{
    const qreal dpi = LogicalDpi(w);
    const auto px = [dpi](int t) { return qRound(t * dpi / 1440.0); };
    return {px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())};
}

// The one open top-level window of the given class, or null.
QWidget *OpenWindow(const char *className)
{
    QWidget *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits(className) && w->isVisible()) {
            if (found)
                qFatal("two %s windows are open", className);
            found = w;
        }
    }
    return found;
}

QPlainTextEdit *SheetOf(QWidget *window)
{
    return window ? window->findChild<QPlainTextEdit *>() : nullptr;
}

// Presses the window's Roll button; true when the sheet then holds a roll.
bool RollIn(QWidget *window)
{
    auto *roll = window->findChild<QPushButton *>(QStringLiteral("Command1"));
    if (!roll)
        return false;
    SheetOf(window)->clear();
    roll->click();
    return !SheetBoxText(SheetOf(window)).isEmpty();
}

// Runs `step` from the event loop once `ready` holds, checking again every
// few milliseconds; gives up once `deadline` has passed. The timers belong
// to `owner`, so none outlives the test that set it.
void When(QObject *owner, const QDeadlineTimer &deadline, const std::function<bool()> &ready,
          const std::function<void()> &step)
{
    QTimer::singleShot(5, owner, [=] {
        if (ready())
            step();
        else if (!deadline.hasExpired())
            When(owner, deadline, ready, step);
    });
}

// The menu command that shows each secondary window, and its class.
void AddSecondaryWindows()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("className");
    QTest::newRow("D&D sheet") << QByteArray("DD") << QByteArray("Kestrum2");
    QTest::newRow("Zarnith sheet") << QByteArray("zarnith") << QByteArray("Kestrum3");
    QTest::newRow("about window") << QByteArray("about") << QByteArray("dieabout");
}

#ifdef KESTRUM_HAVE_XCB
xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The atoms the window's _NET_WM_STATE holds on the X server.
QList<xcb_atom_t> NetWmState(xcb_connection_t *c, QWidget *window)
{
    const auto cookie = xcb_get_property(c, 0, xcb_window_t(window->winId()), Atom(c, "_NET_WM_STATE"),
                                         XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    QList<xcb_atom_t> atoms;
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        atoms = QList<xcb_atom_t>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return atoms;
}
#endif

#ifdef KESTRUM_HAVE_XCB
xcb_connection_t *X11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t RootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The window the window manager has made active, from the root window's
// _NET_ACTIVE_WINDOW; 0 when there is none.
xcb_window_t ActiveOnServer(xcb_connection_t *c)
{
    const auto cookie
        = xcb_get_property(c, 0, RootWindow(c), Atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    xcb_window_t active = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        active = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    free(reply);
    return active;
}

// Asks the window manager to activate the window as a pager or taskbar
// does, on the user's behalf: a request it grants without the focus-stealing
// checks it applies to a program's own requests.
void AskToActivate(xcb_connection_t *c, QWidget *window)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = Atom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // source: a pager
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, RootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}
#endif

// True when the window is the active one both for Qt and, on X11, for the
// window manager.
bool IsActive(QWidget *window)
{
    if (!window || !window->isActiveWindow())
        return false;
#ifdef KESTRUM_HAVE_XCB
    if (xcb_connection_t *c = X11Connection())
        return ActiveOnServer(c) == xcb_window_t(window->winId());
#endif
    return true;
}

// True when, within a few seconds, the window is the active one.
bool BecomesActive(QWidget *window)
{
    return QTest::qWaitFor([window] { return IsActive(window); }, 5000);
}

// Makes the window the active one, the way the user would by clicking it in
// the taskbar, asking again each second in case a request of the program's
// own was still on its way; true once it is active, within five seconds.
bool Activate(QWidget *window)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
#ifdef KESTRUM_HAVE_XCB
        if (xcb_connection_t *c = X11Connection())
            AskToActivate(c, window);
        else
#endif
            window->activateWindow();
        if (QTest::qWaitFor([window] { return IsActive(window); }, 1000))
            return true;
    }
    return false;
}

// A bare X server has no one to honour an activation request; a window
// manager does.
bool CanReactivateWindows()
{
#ifdef KESTRUM_HAVE_XCB
    if (xcb_connection_t *c = X11Connection()) {
        const auto cookie = xcb_get_property(c, 0, RootWindow(c), Atom(c, "_NET_SUPPORTING_WM_CHECK"),
                                             XCB_ATOM_WINDOW, 0, 1);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
        const bool managed = reply && xcb_get_property_value_length(reply) == 4;
        free(reply);
        return managed;
    }
#endif
    return true;
}

} // namespace

class tst_Lifecycle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowTable_data();
    void windowTable();
    void commandTwiceKeepsOneWindow_data();
    void commandTwiceKeepsOneWindow();
    void closeThenCommandOpensAFreshWindow_data();
    void closeThenCommandOpensAFreshWindow();
    void exitLeavesSecondaryWindowsRunning_data();
    void exitLeavesSecondaryWindowsRunning();
    void x11KeepsSecondaryWindowsOutOfTheTaskbar_data();
    void x11KeepsSecondaryWindowsOutOfTheTaskbar();

private:
    void choose(const char *command);
    QPointer<Kestrum> main;
};

void tst_Lifecycle::init()
{
    main = new Kestrum;
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
}

void tst_Lifecycle::cleanup()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget())
            windows << w;
    }
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
}

void tst_Lifecycle::choose(const char *command)
{
    QVERIFY(main);
    auto *action = main->findChild<QAction *>(QLatin1String(command));
    QVERIFY2(action, command);
    action->trigger();
}

void tst_Lifecycle::windowTable_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QRect>("clientTwips");
    QTest::addColumn<QStringList>("tabOrder"); // from the control that has the focus on opening

    QTest::newRow("D&D sheet opens with the focus in its box")
        << QByteArray("DD") << QByteArray("Kestrum2") << QStringLiteral("D&D Character")
        << QRect(1125, 1545, 2160, 2580) << QStringList {"DDsheet", "Command1"};
    QTest::newRow("Zarnith sheet opens with the focus on its button, 105 twips right of the D&D sheet")
        << QByteArray("zarnith") << QByteArray("Kestrum3") << QStringLiteral("Zarnith")
        << QRect(1125 + 2160 + 105, 1545, 2160, 2580) << QStringList {"Command1", "zarnithsheet"};
    QTest::newRow("about window has no controls")
        << QByteArray("about") << QByteArray("dieabout") << QStringLiteral("Form1")
        << QRect(2670, 1995, 6090, 2670) << QStringList {};
}

void tst_Lifecycle::windowTable()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, className);
    QFETCH(QString, title);
    QFETCH(QRect, clientTwips);
    QFETCH(QStringList, tabOrder);

    choose(command);
    QWidget *window = OpenWindow(className);
    QVERIFY(window);
    QVERIFY2(BecomesActive(window), "the new window to become active");

    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->geometry(), Pixels(clientTwips, window));
    QCOMPARE(window->minimumSize(), window->size());
    QCOMPARE(window->maximumSize(), window->size());
    QVERIFY(!window->parentWidget());
    QCOMPARE(window->windowType(), Qt::Tool);
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(window->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(!window->windowIcon().pixmap(32).isNull());

    for (int k = 0; k <= tabOrder.size(); ++k) {
        const QString expected = tabOrder.isEmpty() ? QString() : tabOrder[k % tabOrder.size()];
        QWidget *focus = QApplication::focusWidget();
        QCOMPARE(focus ? focus->objectName() : QString(), expected);
        if (focus)
            QTest::keyClick(focus, Qt::Key_Tab);
    }

    if (QPlainTextEdit *sheet = SheetOf(window)) {
        QCOMPARE(sheet->geometry(), Pixels(QRect(240, 120, 1695, 1815), window));
        QCOMPARE(sheet->font().pointSizeF(), 9.75);
        const QFontInfo used(sheet->font());
        QVERIFY2(used.fixedPitch(), qPrintable(used.family()));
        const QStringList allowed
            = {QStringLiteral("Courier"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
        QVERIFY2(allowed.contains(sheet->font().family()), qPrintable(sheet->font().family()));
        QCOMPARE(sheet->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(sheet->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!sheet->isReadOnly());
        QCOMPARE(SheetBoxText(sheet), QString());

        auto *roll = window->findChild<QPushButton *>(QStringLiteral("Command1"));
        QCOMPARE(roll->text(), QStringLiteral("Roll"));
        const int left = className == "Kestrum2" ? 600 : 720;
        QCOMPARE(roll->geometry(), Pixels(QRect(left, 2040, 855, 375), window));
    }
}

void tst_Lifecycle::commandTwiceKeepsOneWindow_data()
{
    AddSecondaryWindows();
}

// The command brings the open window back to the front, contents and all.
void tst_Lifecycle::commandTwiceKeepsOneWindow()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, className);

    choose(command);
    const QPointer<QWidget> first = OpenWindow(className);
    QVERIFY(first);
    QString text;
    if (SheetOf(first)) {
        QVERIFY(RollIn(first));
        text = SheetBoxText(SheetOf(first));
    }
    if (!CanReactivateWindows())
        QSKIP("needs a window manager to activate the main window again");
    // The new window is activated once it is on screen; only after that does
    // the main window's activation have the last word.
    QVERIFY2(BecomesActive(first), "the new window to become active");
    QVERIFY2(Activate(main), "the main window to become active again");

    choose(command);
    QCOMPARE(OpenWindow(className), first.data());
    QVERIFY2(BecomesActive(first), "the open window to become active");
    if (SheetOf(first))
        QCOMPARE(SheetBoxText(SheetOf(first)), text);
}

void tst_Lifecycle::closeThenCommandOpensAFreshWindow_data()
{
    AddSecondaryWindows();
}

void tst_Lifecycle::closeThenCommandOpensAFreshWindow()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, className);

    choose(command);
    const QPointer<QWidget> first = OpenWindow(className);
    QVERIFY(first);
    if (SheetOf(first))
        QVERIFY(RollIn(first));
    QVERIFY(first->close());
    QTRY_VERIFY(first.isNull());

    choose(command);
    QWidget *second = OpenWindow(className);
    QVERIFY(second);
    if (SheetOf(second))
        QCOMPARE(SheetBoxText(SheetOf(second)), QString());
}

void tst_Lifecycle::exitLeavesSecondaryWindowsRunning_data()
{
    AddSecondaryWindows();
}

// Runs the program's own event loop: exit closes and discards the main
// window only; the open window goes on working and keeps the program
// running, and closing it ends the program.
void tst_Lifecycle::exitLeavesSecondaryWindowsRunning()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, className);

    choose(command);
    const QPointer<QWidget> secondary = OpenWindow(className);
    QVERIFY(secondary);
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);

    bool mainDiscarded = false;
    bool secondaryWorked = false;
    qsizetype lastClosedBeforeItsClose = -1;
    QObject timers;
    QTimer::singleShot(0, &timers, [this] { choose("exit"); });
    When(
        &timers, QDeadlineTimer(10000), [this] { return main.isNull(); },
        [&] {
            mainDiscarded = true;
            secondaryWorked
                = secondary && secondary->isVisible() && (!SheetOf(secondary) || RollIn(secondary));
            lastClosedBeforeItsClose = lastClosed.count();
            if (secondary)
                secondary->close();
        });
    // Past the limit the loop is ended, and the checks below say what failed.
    QTimer::singleShot(10000, &timers, [] { QCoreApplication::exit(1); });

    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(mainDiscarded);
    QVERIFY(secondaryWorked);
    QCOMPARE(lastClosedBeforeItsClose, 0);
    QCOMPARE(lastClosed.count(), 1);
}

void tst_Lifecycle::x11KeepsSecondaryWindowsOutOfTheTaskbar_data()
{
    AddSecondaryWindows();
}

// On X11 a tool window alone gets no skip-taskbar state: the state must be
// on the server, for each secondary window and not for the main window.
void tst_Lifecycle::x11KeepsSecondaryWindowsOutOfTheTaskbar()
{
#ifdef KESTRUM_HAVE_XCB
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, className);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("runs on an X11 display only");
    xcb_connection_t *c = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_atom_t skipTaskbar = Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");

    choose(command);
    QWidget *window = OpenWindow(className);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(NetWmState(c, window).contains(skipTaskbar));
    QVERIFY(!NetWmState(c, main).contains(skipTaskbar));
#else
    QSKIP("built without the X11 client library");
#endif
}

QTEST_MAIN(tst_Lifecycle)
#include "tst_lifecycle.moc"
