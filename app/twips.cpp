#include "app/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

int TwipsToPixels(int twips, qreal dpi)
{
    return int(std::lround(twips * dpi / 1440.0));
}

QRect TwipsToPixels(const QRect &twips, qreal dpi)
{
    return {TwipsToPixels(twips.x(), dpi), TwipsToPixels(twips.y(), dpi), TwipsToPixels(twips.width(), dpi),
            TwipsToPixels(twips.height(), dpi)};
}

qreal LogicalDpi(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

void SetTwipsGeometry(QWidget *control, const QRect &twips)
{
    control->setGeometry(TwipsToPixels(twips, LogicalDpi(control)));
}
