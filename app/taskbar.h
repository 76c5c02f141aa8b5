#pragma once

class QWidget;

// Asks the window manager to leave the window out of the taskbar and pager.
// Windows and macOS do so for every tool window; an X11 window manager needs
// the state set on the window before it is first mapped.
void KeepOutOfTaskbar(QWidget *window);
