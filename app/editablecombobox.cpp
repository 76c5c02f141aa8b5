#include "app/editablecombobox.h"

#include "app/accessibility.h"

#include <QAbstractItemView>

EditableComboBox::EditableComboBox(QWidget *parent)
    : QComboBox(parent)
{
    NameComboBoxesOf(staticMetaObject.className());
    setEditable(true);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
}

// Typing leaves the current entry where it was, so without this the list
// would open on whichever entry was last picked.
void EditableComboBox::showPopup()
{
    const int row = findText(currentText(), Qt::MatchExactly);
    if (row >= 0)
        setCurrentIndex(row);
    QComboBox::showPopup();
    view()->setCurrentIndex(row >= 0 ? model()->index(row, modelColumn(), rootModelIndex()) : QModelIndex());
}
