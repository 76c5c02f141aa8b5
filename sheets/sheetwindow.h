#pragma once

#include "app/windowframe.h"

#include <QString>

class QPlainTextEdit;
class QPushButton;
class QWidget;

// What sets one character-sheet window apart from the other.
struct SheetWindowLayout
{
    const char *boxName; // the score box's object name
    QString boxAccessibleName;
    QString buttonAccessibleName;
    int buttonLeftTwips;
    bool focusOnButton; // first in the tab order, and focused when the window opens
    WindowFrame frame;
};

struct SheetWindowControls
{
    QPlainTextEdit *box;
    QPushButton *rollButton;
};

// Makes a sheet window's score box and Roll button ("Command1"), sets the
// tab order and the focus, and frames the window, which a screen reader
// knows as a window. Called first, before anything else is made in the window.
SheetWindowControls BuildSheetWindow(QWidget *window, const SheetWindowLayout &layout);
