#include "app/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QSet>

namespace {

// An editable combo box as Qt presents one (its list and its text field as
// its children, opening the list as its action), but named by its accessible
// name rather than by its text.
class NamedComboBox : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    { }

    int childCount() const override { return comboBox()->lineEdit() ? 2 : 1; }

    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(comboBox()->view());
        if (index == 1)
            return QAccessible::queryAccessibleInterface(comboBox()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == comboBox()->view())
            return 0;
        QLineEdit *edit = comboBox()->lineEdit();
        return edit && child->object() == edit ? 1 : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        QLineEdit *edit = comboBox()->lineEdit();
        if (edit && edit->isVisible() && QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(x, y))
            return child(1);
        return nullptr;
    }

    // The text field holds the focus while the box has it.
    QAccessibleInterface *focusChild() const override
    {
        return comboBox()->lineEdit() ? child(1) : QAccessibleWidget::focusChild();
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return comboBox()->currentText();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::showMenuAction();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != QAccessibleActionInterface::showMenuAction()) {
            QAccessibleWidget::doAction(actionName);
        } else if (comboBox()->view()->isVisible()) {
            comboBox()->hidePopup();
        } else {
            comboBox()->showPopup();
        }
    }

private:
    QComboBox *comboBox() const { return static_cast<QComboBox *>(widget()); }
};

struct Announced
{
    QHash<QString, QAccessible::Role> windows; // by class name
    QSet<QString> comboBoxes; // class names
};

Announced &Classes()
{
    static Announced classes;
    return classes;
}

// Qt asks every factory for each class an object is, its own first, so the
// class's own name finds it before Qt's account of a base class does.
QAccessibleInterface *Interface(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    const Announced &classes = Classes();
    if (classes.comboBoxes.contains(className)) {
        if (auto *box = qobject_cast<QComboBox *>(widget))
            return new NamedComboBox(box);
    }
    const auto window = classes.windows.constFind(className);
    if (window != classes.windows.cend() && widget->isWindow())
        return new QAccessibleWidget(widget, *window);
    return nullptr;
}

void InstallFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(&Interface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void AnnounceWindow(const QWidget *window, QAccessible::Role role)
{
    InstallFactory();
    Classes().windows.insert(QLatin1String(window->metaObject()->className()), role);
}

void NameComboBoxesOf(const char *className)
{
    InstallFactory();
    Classes().comboBoxes.insert(QLatin1String(className));
}
