#include "app/kestrum.h"
#include "app/twips.h"
#include "dice/randomsource.h"
#include "sheets/kestrum2.h"
#include "sheets/kestrum3.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QtTest>

namespace {

QRect Pixels(int left, int top, int width, int height, const QWidget *w)
{
    const qreal dpi = LogicalDpi(w);
    const auto px = [dpi](int twips) { return qRound(twips * dpi / 1440.0); };
    return {px(left), px(top), px(width), px(height)};
}

} // namespace

class tst_Kestrum : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowFrame();
    void controlGeometry_data();
    void controlGeometry();
    void controlSettings();
    void sideCountLists();
    void menus_data();
    void menus();
    void noTabStops();
    void typingGoesIntoTheNotesFromTheStart();
    void listOpensOnTheBoxText_data();
    void listOpensOnTheBoxText();
    void captionsFit_data();
    void captionsFit();

    void rollFillsOnlyItsOwnBox();
    void rollsFollowTheTypedSideCount_data();
    void rollsFollowTheTypedSideCount();
    void notANumberEmptiesTheResult();
    void sumAndClear();
    void sumStandsUntilPressedAgain();
    void exitClosesTheWindow();

private:
    template <class T>
    T *control(const char *name) const
    {
        auto *c = window->findChild<T *>(QLatin1String(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    QPointer<Kestrum> window;
};

void tst_Kestrum::init()
{
    RandomSource::Seed(2024);
    window = new Kestrum;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void tst_Kestrum::cleanup()
{
    delete window;
}

void tst_Kestrum::windowFrame()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("Kestrum"));
    QVERIFY(!window->windowIcon().pixmap(32, 32).isNull()); // the SVG plugin is there

    // The client area lies below the menu bar, which Qt keeps inside the window.
    const QRect client = Pixels(1140, 1800, 4470, 6015, window);
    const int menuHeight = window->menuBar()->height();
    QCOMPARE(window->geometry(), client.adjusted(0, -menuHeight, 0, 0));
    QCOMPARE(window->centralWidget()->geometry(), QRect(QPoint(0, menuHeight), client.size()));
    QCOMPARE(window->minimumSize(), window->maximumSize());

    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window); // shown in the taskbar
}

void tst_Kestrum::controlGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips"); // left, top, width, height as the window table gives them
    QTest::newRow("result1") << "result1" << QRect(240, 120, 615, 285);
    QTest::newRow("result2") << "result2" << QRect(1080, 120, 615, 285);
    QTest::newRow("result3") << "result3" << QRect(1920, 120, 615, 285);
    QTest::newRow("result4") << "result4" << QRect(2760, 120, 615, 285);
    QTest::newRow("result5") << "result5" << QRect(3600, 120, 615, 285);
    QTest::newRow("roll1") << "roll1" << QRect(120, 480, 855, 375);
    QTest::newRow("roll2") << "roll2" << QRect(960, 480, 855, 375);
    QTest::newRow("roll3") << "roll3" << QRect(1800, 480, 855, 375);
    QTest::newRow("roll4") << "roll4" << QRect(2640, 480, 855, 375);
    QTest::newRow("roll5") << "roll5" << QRect(3480, 480, 855, 375);
    QTest::newRow("die1") << "die1" << QRect(120, 840, 855, 315);
    QTest::newRow("die2") << "die2" << QRect(960, 840, 855, 315);
    QTest::newRow("die3") << "die3" << QRect(1800, 840, 855, 315);
    QTest::newRow("die4") << "die4" << QRect(2640, 840, 855, 315);
    QTest::newRow("die5") << "die5" << QRect(3480, 840, 855, 315);
    QTest::newRow("sumall") << "sumall" << QRect(960, 1320, 735, 255);
    QTest::newRow("resultsum") << "resultsum" << QRect(1800, 1320, 855, 285);
    QTest::newRow("clearall") << "clearall" << QRect(2760, 1320, 735, 255);
    QTest::newRow("notes") << "notes" << QRect(120, 1680, 4215, 4095);
}

void tst_Kestrum::controlGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    auto *c = window->findChild<QWidget *>(name);
    QVERIFY(c);
    QCOMPARE(c->parentWidget(), window->centralWidget());
    QCOMPARE(c->geometry(), Pixels(twips.x(), twips.y(), twips.width(), twips.height(), window));
}

void tst_Kestrum::controlSettings()
{
    for (const char *name : {"result1", "result2", "result3", "result4", "result5"}) {
        auto *box = control<QLineEdit>(name);
        QVERIFY(box->isReadOnly());
        QVERIFY(box->text().isEmpty());
        QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::white));
    }
    auto *sum = control<QLineEdit>("resultsum");
    QVERIFY(sum->isReadOnly());
    QVERIFY(sum->text().isEmpty());
    QCOMPARE(sum->palette().color(QPalette::Base), QApplication::palette(sum).color(QPalette::Base));

    for (const char *name : {"roll1", "roll2", "roll3", "roll4", "roll5"})
        QCOMPARE(control<QPushButton>(name)->text(), QStringLiteral("Roll"));
    QCOMPARE(control<QPushButton>("sumall")->text(), QStringLiteral("Sum"));
    QCOMPARE(control<QPushButton>("clearall")->text(), QStringLiteral("Clear All"));

    auto *notes = control<QTextEdit>("notes");
    QVERIFY(!notes->isReadOnly());
    QVERIFY(notes->document()->isEmpty());
}

void tst_Kestrum::sideCountLists()
{
    const QStringList list = {"2", "4", "6", "8", "10", "12", "20", "100"};
    const QStringList initial = {"4", "6", "8", "10", "20"};
    for (int k = 0; k < 5; ++k) {
        auto *die = window->findChild<QComboBox *>(QStringLiteral("die%1").arg(k + 1));
        QVERIFY(die->isEditable());
        QCOMPARE(die->currentText(), initial[k]);
        QStringList items;
        for (int i = 0; i < die->count(); ++i)
            items << die->itemText(i);
        QCOMPARE(items, list);
    }
}

void tst_Kestrum::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("file") << "file"
                          << "&File" << QStringList {"loadnote", "savenote", "exit"}
                          << QStringList {"&open", "&save", "&exit"};
    QTest::newRow("rollcha") << "rollcha"
                             << "&Roll" << QStringList {"DD", "zarnith"}
                             << QStringList {"Dungeons && Dragons", "Zarnith"};
    QTest::newRow("help") << "help"
                          << "&Help" << QStringList {"about"} << QStringList {"About"};
}

void tst_Kestrum::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, captions);

    const QList<QAction *> bar = window->menuBar()->actions();
    QCOMPARE(bar.size(), 3);
    auto *m = window->menuBar()->findChild<QMenu *>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), caption);
    QCOMPARE(bar.at(QStringList({"file", "rollcha", "help"}).indexOf(menu))->menu(), m);

    const QList<QAction *> actions = m->actions();
    QCOMPARE(actions.size(), commands.size());
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->objectName(), commands[i]);
        QCOMPARE(actions[i]->text(), captions[i]);
    }
    // "&&" shows one "&" and marks no access key.
    if (menu == QLatin1String("rollcha"))
        QVERIFY(QKeySequence::mnemonic(actions[0]->text()).isEmpty());
    else
        QCOMPARE(QKeySequence::mnemonic(caption),
                 QKeySequence(Qt::ALT | Qt::Key(caption.at(1).toUpper().unicode())));
}

void tst_Kestrum::noTabStops()
{
    for (QWidget *w : window->centralWidget()->findChildren<QWidget *>()) {
        if (w->focusPolicy() != Qt::NoFocus && w->isWindow() == false
            && w->parentWidget() == window->centralWidget())
            QVERIFY2(!(w->focusPolicy() & Qt::TabFocus), qPrintable(w->objectName()));
    }
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *die = control<QComboBox>("die2");
    QTest::mouseClick(die->lineEdit(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), die);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), die);
}

void tst_Kestrum::typingGoesIntoTheNotesFromTheStart()
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *notes = control<QTextEdit>("notes");
    QCOMPARE(QApplication::focusWidget(), notes);
    QVERIFY(!(notes->focusPolicy() & Qt::TabFocus));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Orc"));
    QCOMPARE(notes->toPlainText(), QStringLiteral("Orc"));
}

void tst_Kestrum::listOpensOnTheBoxText_data()
{
    QTest::addColumn<QString>("picked"); // the list entry picked first, if any
    QTest::addColumn<QString>("typed"); // then typed over it, if anything
    QTest::addColumn<int>("row"); // the list's current row when it opens; -1: none

    QTest::newRow("the initial count") << QString() << QString() << 2;
    QTest::newRow("a typed count in the list") << QString() << QStringLiteral("12") << 5;
    QTest::newRow("a typed count not in the list") << QString() << QStringLiteral("7") << -1;
    QTest::newRow("a picked count") << QStringLiteral("100") << QString() << 7;
    QTest::newRow("typed over a picked count") << QStringLiteral("100") << QStringLiteral("8") << 3;
}

void tst_Kestrum::listOpensOnTheBoxText()
{
    QFETCH(QString, picked);
    QFETCH(QString, typed);
    QFETCH(int, row);
    auto *die = control<QComboBox>("die2");
    if (!picked.isEmpty()) {
        die->showPopup();
        QAbstractItemView *list = die->view();
        const QModelIndex entry = die->model()->index(die->findText(picked), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
        QTRY_COMPARE(die->currentText(), picked);
    }
    if (!typed.isEmpty()) {
        die->lineEdit()->selectAll();
        QTest::keyClicks(die->lineEdit(), typed);
    }
    die->showPopup();
    const QModelIndex current = die->view()->currentIndex();
    QCOMPARE(current.isValid() ? current.row() : -1, row);
    die->hidePopup();
    QCOMPARE(die->currentText(), typed.isEmpty() ? (picked.isEmpty() ? QStringLiteral("6") : picked) : typed);
}

void tst_Kestrum::rollFillsOnlyItsOwnBox()
{
    QTest::mouseClick(control<QPushButton>("roll2"), Qt::LeftButton);
    const int face = control<QLineEdit>("result2")->text().toInt();
    QVERIFY(face >= 1 && face <= 6);
    for (const char *other : {"result1", "result3", "result4", "result5", "resultsum"})
        QVERIFY(control<QLineEdit>(other)->text().isEmpty());

    QTest::mouseClick(control<QPushButton>("sumall"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>("resultsum")->text(), QString::number(face));
}

void tst_Kestrum::rollsFollowTheTypedSideCount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::newRow("typed 7") << "7" << 1 << 7;
    QTest::newRow("typed 3") << "3" << 1 << 3;
    QTest::newRow("typed 1 is not completed to 10 or 100") << "1" << 1 << 1;
    QTest::newRow("typed 0") << "0" << 0 << 1;
    QTest::newRow("typed -4") << "-4" << -4 << 1;
    QTest::newRow("typed 2.5") << "2.5" << 1 << 2;
}

void tst_Kestrum::rollsFollowTheTypedSideCount()
{
    QFETCH(QString, typed);
    QFETCH(int, lowest);
    QFETCH(int, highest);

    auto *die = control<QComboBox>("die4");
    QTest::mouseClick(die->lineEdit(), Qt::LeftButton);
    die->lineEdit()->selectAll();
    QTest::keyClicks(die->lineEdit(), typed);
    QCOMPARE(die->currentText(), typed);

    QSet<int> seen;
    for (int i = 0; i < 200; ++i) {
        QTest::mouseClick(control<QPushButton>("roll4"), Qt::LeftButton);
        const QString text = control<QLineEdit>("result4")->text();
        bool ok = false;
        const int face = text.toInt(&ok);
        QVERIFY2(ok && face >= lowest && face <= highest, qPrintable(text));
        seen.insert(face);
    }
    QCOMPARE(seen.size(), highest - lowest + 1); // every face turns up
    QCOMPARE(die->currentText(), typed);
    QCOMPARE(die->count(), 8); // typing added nothing to the list
}

void tst_Kestrum::notANumberEmptiesTheResult()
{
    QTest::mouseClick(control<QPushButton>("roll1"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>("roll5"), Qt::LeftButton);
    QVERIFY(!control<QLineEdit>("result1")->text().isEmpty());

    for (const QString &bad : {QStringLiteral("abc"), QStringLiteral("40000"), QString()}) {
        auto *die = control<QComboBox>("die1");
        die->setEditText(bad);
        QTest::mouseClick(control<QPushButton>("roll1"), Qt::LeftButton);
        QVERIFY(control<QLineEdit>("result1")->text().isEmpty() || bad == QLatin1String("40000"));
        QCOMPARE(die->currentText(), bad);
    }
    // "40000" rolls a result only while it fits 16 bits; over many rolls it
    // also gives none, and the other dice are never touched.
    const QString five = control<QLineEdit>("result5")->text();
    bool emptied = false;
    for (int i = 0; i < 50 && !emptied; ++i) {
        QTest::mouseClick(control<QPushButton>("roll1"), Qt::LeftButton);
        emptied = control<QLineEdit>("result1")->text().isEmpty();
    }
    QVERIFY(emptied);
    QCOMPARE(control<QLineEdit>("result5")->text(), five);
}

void tst_Kestrum::sumAndClear()
{
    QTest::mouseClick(control<QPushButton>("sumall"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>("resultsum")->text(), QStringLiteral("0"));

    int total = 0;
    for (const char *name : {"roll1", "roll2", "roll3", "roll4", "roll5"})
        QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton);
    for (const char *name : {"result1", "result2", "result3", "result4", "result5"})
        total += control<QLineEdit>(name)->text().toInt();
    QTest::mouseClick(control<QPushButton>("sumall"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>("resultsum")->text(), QString::number(total));

    auto *notes = control<QTextEdit>("notes");
    notes->setPlainText(QStringLiteral("a note"));
    control<QComboBox>("die3")->setEditText(QStringLiteral("12"));
    QTest::mouseClick(control<QPushButton>("clearall"), Qt::LeftButton);
    for (const char *name : {"result1", "result2", "result3", "result4", "result5", "resultsum"})
        QVERIFY(control<QLineEdit>(name)->text().isEmpty());
    QCOMPARE(notes->toPlainText(), QStringLiteral("a note"));
    QCOMPARE(control<QComboBox>("die3")->currentText(), QStringLiteral("12"));

    QTest::mouseClick(control<QPushButton>("sumall"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>("resultsum")->text(), QStringLiteral("0"));
}

void tst_Kestrum::sumStandsUntilPressedAgain()
{
    auto *die = control<QComboBox>("die5");
    die->setEditText(QStringLiteral("1000"));
    QTest::mouseClick(control<QPushButton>("roll5"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>("sumall"), Qt::LeftButton);
    const QString first = control<QLineEdit>("resultsum")->text();
    QCOMPARE(first, control<QLineEdit>("result5")->text());
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(control<QPushButton>("roll5"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>("resultsum")->text(), first);
}

void tst_Kestrum::exitClosesTheWindow()
{
    auto *exit = window->findChild<QAction *>(QStringLiteral("exit"));
    QVERIFY(exit);
    exit->trigger();
    QVERIFY(!window.isNull() && !window->isVisible());
    QTRY_VERIFY(window.isNull()); // discarded with its controls
}

void tst_Kestrum::captionsFit_data()
{
    QTest::addColumn<qreal>("points"); // the desktop's font; 0 for the default
    QTest::newRow("the default font") << qreal(0);
    QTest::newRow("a point larger") << QApplication::font().pointSizeF() + 1;
    QTest::newRow("twice as large") << QApplication::font().pointSizeF() * 2;
}

// Every caption of the main window and the sheets shows whole, in the
// desktop's font where it fits, else in a smaller size of it.
void tst_Kestrum::captionsFit()
{
    QFETCH(qreal, points);
    const QFont desktop = QApplication::font();
    QFont font = desktop;
    if (points > 0)
        font.setPointSizeF(points);
    QApplication::setFont(font);
    auto main = std::make_unique<Kestrum>();
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    Kestrum2 dd;
    Kestrum3 zarnith;
    QApplication::setFont(desktop);

    for (const QWidget *window : {static_cast<QWidget *>(main.get()), static_cast<QWidget *>(&dd),
                                  static_cast<QWidget *>(&zarnith)}) {
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const int room
                = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
            const QString at = button->objectName() + u' ' + button->text();
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= room, qPrintable(at));
            QCOMPARE(button->font().family(), font.family());
            if (QFontMetrics(font).horizontalAdvance(button->text()) <= room)
                QCOMPARE(button->font().pointSizeF(), font.pointSizeF());
            else
                QVERIFY2(button->font().pointSizeF() < font.pointSizeF(), qPrintable(at));
        }
    }
}

QTEST_MAIN(tst_Kestrum)
#include "tst_kestrum.moc"
