#pragma once

#include <QPointer>
#include <QWidget>

// Shows the window held in `slot` without blocking, creating it first when
// it is not open; an open one is brought to the front and activated and keeps
// its contents. The window deletes itself when closed, which empties the slot.
template <class Window>
Window *ShowOnce(QPointer<Window> &slot)
{
    if (!slot)
        slot = new Window;
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot.data();
}
