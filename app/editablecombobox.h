#pragma once

#include <QComboBox>

// An editable drop-down combo box: the user picks an entry from its list or
// types any text. It takes exactly what is typed (no completion, nothing
// added to the list), and its list opens on the entry that matches the
// text, or on none when the text matches no entry. A screen reader knows it
// by its accessible name, and hears its text as its value.
class EditableComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit EditableComboBox(QWidget *parent = nullptr);

    void showPopup() override;
};
