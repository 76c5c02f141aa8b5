// The menus from the keyboard, exactly as their captions mark the keys: Alt
// and a menu's letter opens it, a command's letter chooses it, and the Roll
// and Help commands, which have no letter, are chosen with the arrow keys and
// Return.

#include "app/commondialog.h"
#include "app/kestrum.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTest>

class tst_Keyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileCommandAsksForName_data();
    void fileCommandAsksForName();
    void exitClosesMainWindow();
    void menuCommandOpensWindow_data();
    void menuCommandOpensWindow();
    void commandsWithoutLetter_data();
    void commandsWithoutLetter();

private:
    void press(const QString &keys);
    static QWidget *topLevel(const QString &objectName);

    QPointer<Kestrum> window;
    QList<CommonDialog::Mode> asked; // how the file dialog was shown
};

void tst_Keyboard::init()
{
    window = new Kestrum;
    auto *dialog = window->findChild<CommonDialog *>(QStringLiteral("dialog1"));
    QVERIFY(dialog);
    asked.clear();
    dialog->setPicker([this](CommonDialog::Mode mode, const QString &) -> std::optional<QString> {
        asked << mode;
        return std::nullopt; // the user cancels
    });
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void tst_Keyboard::cleanup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->parentWidget())
            widget->deleteLater();
    }
    QTRY_VERIFY(window.isNull());
}

// Types `keys` ("Alt+R, Down, Return") one combination after another, each
// to the menu that is open, if one is, as the keyboard would.
void tst_Keyboard::press(const QString &keys)
{
    const QKeySequence sequence(keys);
    for (int i = 0; i < sequence.count(); ++i) {
        QWidget *target = QApplication::activePopupWidget();
        if (!target)
            target = window;
        QVERIFY(target);
        QTest::keyClick(target, sequence[i].key(), sequence[i].keyboardModifiers());
    }
}

QWidget *tst_Keyboard::topLevel(const QString &objectName)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void tst_Keyboard::fileCommandAsksForName_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<CommonDialog::Mode>("mode");

    QTest::newRow("Alt+F then O opens the open dialog")
        << QStringLiteral("Alt+F, O") << CommonDialog::Mode::Open;
    QTest::newRow("Alt+F then S opens the save dialog")
        << QStringLiteral("Alt+F, S") << CommonDialog::Mode::Save;
}

void tst_Keyboard::fileCommandAsksForName()
{
    QFETCH(QString, keys);
    QFETCH(CommonDialog::Mode, mode);

    press(keys);
    QTRY_COMPARE(asked.size(), 1);
    QCOMPARE(asked.first(), mode);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(window->isVisible());
}

void tst_Keyboard::exitClosesMainWindow()
{
    press(QStringLiteral("Alt+F, E"));
    QTRY_VERIFY(window.isNull());
    QVERIFY(asked.isEmpty());
}

void tst_Keyboard::menuCommandOpensWindow_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("opened");

    QTest::newRow("Alt+R then Return opens the D&D sheet")
        << QStringLiteral("Alt+R, Return") << QStringLiteral("Kestrum2");
    QTest::newRow("Alt+R, Down, Return opens the Zarnith sheet")
        << QStringLiteral("Alt+R, Down, Return") << QStringLiteral("Kestrum3");
    QTest::newRow("Alt+R, Down, Up, Return comes back to the D&D sheet")
        << QStringLiteral("Alt+R, Down, Up, Return") << QStringLiteral("Kestrum2");
    QTest::newRow("Alt+H then Return opens the about window")
        << QStringLiteral("Alt+H, Return") << QStringLiteral("dieabout");
}

void tst_Keyboard::menuCommandOpensWindow()
{
    QFETCH(QString, keys);
    QFETCH(QString, opened);

    press(keys);
    QTRY_VERIFY(topLevel(opened));
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(window->isVisible());
}

void tst_Keyboard::commandsWithoutLetter_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("menu");

    QTest::newRow("D in the Roll menu chooses nothing")
        << QStringLiteral("Alt+R, D") << QStringLiteral("rollcha");
    QTest::newRow("Z in the Roll menu chooses nothing")
        << QStringLiteral("Alt+R, Z") << QStringLiteral("rollcha");
    QTest::newRow("A in the Help menu chooses nothing")
        << QStringLiteral("Alt+H, A") << QStringLiteral("help");
}

void tst_Keyboard::commandsWithoutLetter()
{
    QFETCH(QString, keys);
    QFETCH(QString, menu);

    // A command chosen by mistake would trigger one of the window's actions,
    // perhaps from the event loop: wait a while for that to happen.
    int chosen = 0;
    QObject watching; // ends the connections with this test
    for (QAction *action : window->findChildren<QAction *>())
        connect(action, &QAction::triggered, &watching, [&chosen] { ++chosen; });
    press(keys);
    QVERIFY2(!QTest::qWaitFor([&chosen] { return chosen > 0; }, 300), "no command was to be chosen");
    QVERIFY(!topLevel(QStringLiteral("Kestrum2")));
    QVERIFY(!topLevel(QStringLiteral("Kestrum3")));
    QVERIFY(!topLevel(QStringLiteral("dieabout")));
    // The menu is still open, waiting for a choice.
    QWidget *popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), menu);
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
