// What a screen reader hears of each window: the window is a window named by
// its title, every control has a name (an editable combo box too, which Qt
// on Linux would name after its text) and no two controls of a window sound
// alike.

#include "about/dieabout.h"
#include "app/kestrum.h"
#include "sheets/kestrum2.h"
#include "sheets/kestrum3.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// One control as assistive technology sees it.
struct Spoken
{
    QAccessible::Role role;
    QString name;
    QString description;
    QString path; // where it sits, for failure messages

    QString said() const { return name + QLatin1String(" / ") + description; }
};

// Roles of the pieces that only hold controls: a screen reader announces
// their children, not them.
bool IsContainer(QAccessible::Role role)
{
    return role == QAccessible::Client || role == QAccessible::Pane || role == QAccessible::Grouping
        || role == QAccessible::MenuBar || role == QAccessible::Separator;
}

QString Describe(QAccessibleInterface *iface)
{
    const QObject *object = iface->object();
    const QString objectName = object ? object->objectName() : QString();
    return QStringLiteral("%1(%2 \"%3\")")
        .arg(objectName.isEmpty() ? QStringLiteral("?") : objectName)
        .arg(int(iface->role()))
        .arg(iface->text(QAccessible::Name));
}

// Every visible node under `root`, depth first, the root included.
void Walk(QAccessibleInterface *root, const QString &path, const std::function<void(const Spoken &)> &visit)
{
    if (!root || !root->isValid() || root->state().invisible)
        return;
    const QString here = path + QLatin1Char('/') + Describe(root);
    visit({root->role(), root->text(QAccessible::Name), root->text(QAccessible::Description), here});
    for (int i = 0; i < root->childCount(); ++i)
        Walk(root->child(i), here, visit);
}

std::vector<Spoken> Controls(QWidget *window)
{
    std::vector<Spoken> controls;
    // The window itself is announced by its name, whatever its role.
    bool root = true;
    Walk(QAccessible::queryAccessibleInterface(window), QString(), [&](const Spoken &node) {
        if (root || !IsContainer(node.role))
            controls.push_back(node);
        root = false;
    });
    return controls;
}

} // namespace

class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void noTwoControlsSoundAlike_data();
    void noTwoControlsSoundAlike();
    void controlsSayWhatTheyAre_data();
    void controlsSayWhatTheyAre();
    void aboutTextIsReadable();
    void windowsAndSideCountsAreWhatTheySay_data();
    void windowsAndSideCountsAreWhatTheySay();
    void sideCountBoxHoldsItsTextField();

private:
    void addWindows();
};

using WindowFactory = std::function<QWidget *()>;
Q_DECLARE_METATYPE(WindowFactory)

void tst_Accessibility::addWindows()
{
    QTest::addColumn<WindowFactory>("create");
    QTest::newRow("main window") << WindowFactory([] { return new Kestrum; });
    QTest::newRow("D&D sheet") << WindowFactory([] { return new Kestrum2; });
    QTest::newRow("Zarnith sheet") << WindowFactory([] { return new Kestrum3; });
    QTest::newRow("about window") << WindowFactory([] { return new dieabout; });
}

void tst_Accessibility::everyControlIsNamed_data()
{
    addWindows();
}

void tst_Accessibility::everyControlIsNamed()
{
    QFETCH(WindowFactory, create);
    std::unique_ptr<QWidget> window(create());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const std::vector<Spoken> controls = Controls(window.get());
    QVERIFY(!controls.empty());
    for (const Spoken &control : controls) {
        QVERIFY2(!control.name.trimmed().isEmpty(), qPrintable(QStringLiteral("unnamed: ") + control.path));
    }
}

void tst_Accessibility::noTwoControlsSoundAlike_data()
{
    addWindows();
}

void tst_Accessibility::noTwoControlsSoundAlike()
{
    QFETCH(WindowFactory, create);
    std::unique_ptr<QWidget> window(create());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const std::vector<Spoken> controls = Controls(window.get());
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const bool alike = controls[i].role == controls[j].role && controls[i].name == controls[j].name
                && controls[i].description == controls[j].description;
            QVERIFY2(!alike,
                     qPrintable(QStringLiteral("sound alike (%1): %2 and %3")
                                    .arg(controls[i].said(), controls[i].path, controls[j].path)));
        }
    }
}

void tst_Accessibility::controlsSayWhatTheyAre_data()
{
    QTest::addColumn<WindowFactory>("create");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    const WindowFactory main([] { return new Kestrum; });
    for (int k = 1; k <= 5; ++k) {
        const QString n = QString::number(k);
        QTest::addRow("result box %d", k)
            << main << QStringLiteral("result") + n << QStringLiteral("Die %1 result").arg(k) << QString();
        QTest::addRow("Roll button %d", k)
            << main << QStringLiteral("roll") + n << QStringLiteral("Roll die %1").arg(k) << QString();
        QTest::addRow("side-count box %d", k)
            << main << QStringLiteral("die") + n << QStringLiteral("Die %1 sides").arg(k) << QString();
    }
    QTest::newRow("Sum button") << main << QStringLiteral("sumall") << QStringLiteral("Sum") << QString();
    QTest::newRow("sum box") << main << QStringLiteral("resultsum") << QStringLiteral("Total") << QString();
    QTest::newRow("Clear All button")
        << main << QStringLiteral("clearall") << QStringLiteral("Clear all") << QString();
    QTest::newRow("notes box") << main << QStringLiteral("notes") << QStringLiteral("Notes") << QString();

    const WindowFactory dd([] { return new Kestrum2; });
    QTest::newRow("D&D sheet box") << dd << QStringLiteral("DDsheet") << QStringLiteral("D&D scores")
                                   << QString();
    QTest::newRow("D&D Roll button") << dd << QStringLiteral("Command1")
                                     << QStringLiteral("Roll D&D character") << QString();
    const WindowFactory zarnith([] { return new Kestrum3; });
    QTest::newRow("Zarnith sheet box")
        << zarnith << QStringLiteral("zarnithsheet") << QStringLiteral("Zarnith scores") << QString();
    QTest::newRow("Zarnith Roll button")
        << zarnith << QStringLiteral("Command1") << QStringLiteral("Roll Zarnith character") << QString();
}

void tst_Accessibility::controlsSayWhatTheyAre()
{
    QFETCH(WindowFactory, create);
    QFETCH(QString, objectName);
    QFETCH(QString, name);
    QFETCH(QString, description);

    std::unique_ptr<QWidget> window(create());
    auto *control = window->findChild<QWidget *>(objectName);
    QVERIFY(control);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    QVERIFY(iface);
    if (!name.isNull())
        QCOMPARE(iface->text(QAccessible::Name), name);
    if (!description.isNull())
        QCOMPARE(iface->text(QAccessible::Description), description);
}

void tst_Accessibility::aboutTextIsReadable()
{
    // The about text is painted, not held in a control; the window itself
    // carries it for a screen reader.
    dieabout window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&window);
    QVERIFY(iface);
    const QString description = iface->text(QAccessible::Description);
    QVERIFY2(description.contains(
                 QLatin1String("I hope to try to revise this program based on user suggestions.")),
             qPrintable(description));
    QVERIFY(description.contains(QLatin1String("currently on the market.")));
}

void tst_Accessibility::windowsAndSideCountsAreWhatTheySay_data()
{
    // A node is a window (no object name), a control, or a control's text
    // field ("NAME field").
    QTest::addColumn<WindowFactory>("create");
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");

    const WindowFactory main([] { return new Kestrum; });
    QTest::newRow("main window") << main << QString() << int(QAccessible::Window)
                                 << QStringLiteral("Kestrum");
    QTest::newRow("D&D sheet") << WindowFactory([] { return new Kestrum2; }) << QString()
                               << int(QAccessible::Window) << QStringLiteral("D&D Character");
    QTest::newRow("Zarnith sheet") << WindowFactory([] { return new Kestrum3; }) << QString()
                                   << int(QAccessible::Window) << QStringLiteral("Zarnith");
    QTest::newRow("about window") << WindowFactory([] { return new dieabout; }) << QString()
                                  << int(QAccessible::Dialog) << QStringLiteral("Form1");
    for (int k = 1; k <= 5; ++k) {
        const QString box = QStringLiteral("die%1").arg(k);
        const QString name = QStringLiteral("Die %1 sides").arg(k);
        QTest::addRow("side-count box %d", k) << main << box << int(QAccessible::ComboBox) << name;
        QTest::addRow("side-count field %d", k)
            << main << box + QStringLiteral(" field") << int(QAccessible::EditableText) << name;
    }
}

void tst_Accessibility::windowsAndSideCountsAreWhatTheySay()
{
    QFETCH(WindowFactory, create);
    QFETCH(QString, node);
    QFETCH(int, role);
    QFETCH(QString, name);

    std::unique_ptr<QWidget> window(create());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QWidget *widget = window.get();
    if (!node.isEmpty()) {
        const QStringList parts = node.split(QLatin1Char(' '));
        widget = window->findChild<QWidget *>(parts.first());
        QVERIFY2(widget, qPrintable(node));
        if (parts.size() > 1) {
            auto *box = qobject_cast<QComboBox *>(widget);
            QVERIFY(box && box->lineEdit());
            widget = box->lineEdit();
        }
    }
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
}

void tst_Accessibility::sideCountBoxHoldsItsTextField()
{
    // The box keeps its name while its text changes, and says the text as
    // its value; its text field is its child, so a screen reader that moves
    // into the field finds it inside the box.
    Kestrum window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *die = window.findChild<QComboBox *>(QStringLiteral("die2"));
    QVERIFY(die && die->lineEdit());
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(die);
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(die->lineEdit());
    QVERIFY(box && field);
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("6"));

    die->lineEdit()->clear();
    QTest::keyClicks(die->lineEdit(), QStringLiteral("7"));
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Die 2 sides"));
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("7"));

    QCOMPARE(field->parent(), box);
    const int index = box->indexOfChild(field);
    QVERIFY(index >= 0);
    QCOMPARE(box->child(index), field);
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
