#pragma once

#include <QRect>

class QWidget;

// Positions and sizes are laid out in twips: 1440 to the inch, so 15 to a
// pixel at 96 dots per inch. Qt's device-independent pixels carry any
// further display scaling.

int TwipsToPixels(int twips, qreal dpi);
QRect TwipsToPixels(const QRect &twips, qreal dpi);

// The logical DPI of the screen the widget is on (the primary screen before
// it is shown).
qreal LogicalDpi(const QWidget *widget);

// Places a control inside its window's client area, in twips.
void SetTwipsGeometry(QWidget *control, const QRect &twips);
