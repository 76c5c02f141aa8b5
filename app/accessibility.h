#pragma once

#include <QAccessible>

class QWidget;

// What assistive technology is told where Qt's own account of a widget
// falls short.
//
// Qt gives a plain widget the role of a client area (AT-SPI's "filler"),
// also where the widget is a window of its own. A window announced here has
// the role given (a window or a dialog) and, as Qt names every window, its
// title for its name. Call it first in the window's constructor: Qt keeps
// the account it gives of a widget for the widget's life.
void AnnounceWindow(const QWidget *window, QAccessible::Role role);

// On Linux Qt names an editable combo box after its current text. The combo
// boxes of the class `className` (a QComboBox) are named by their accessible
// name instead, and their text is their value. Call it before the first of
// them is made.
void NameComboBoxesOf(const char *className);
