#pragma once

#include <QRect>
#include <QString>

class QWidget;

// How a top-level window stands on the screen.
struct WindowFrame
{
    QString title;
    QRect clientTwips; // client area: position on screen and size
    bool minimiseButton = false;
    bool inTaskbar = false;
};

// Gives a window its title, fixed size and place, title-bar buttons (close
// always, minimise if asked, never maximise), taskbar presence and the
// program's icon. `menuBarHeight` is the height of a menu bar that lies inside
// the widget above the client area. A window whose frame would reach past the
// available area of its screen (a small screen, a large display scale) is
// moved just enough to show whole each time it shows; one that fits stays
// where its twips put it.
void ApplyFrame(QWidget *window, const WindowFrame &frame, int menuBarHeight = 0);

// The program's icon.
class QIcon;
QIcon ProgramIcon();
