// Prints where every named control of every window lies, in device pixels,
// one line each: "window control x y width height". tst_scaling runs it
// under different QT_SCALE_FACTOR values and compares the figures.

#include "about/dieabout.h"
#include "app/kestrum.h"
#include "sheets/kestrum2.h"
#include "sheets/kestrum3.h"

#include <QApplication>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <memory>

namespace {

int DevicePixels(int logical, qreal ratio)
{
    return int(std::lround(logical * ratio));
}

void Print(QTextStream &out, const QWidget *window, const QString &name, const QRect &logical)
{
    const qreal ratio = window->devicePixelRatioF();
    out << window->objectName() << ' ' << name << ' ' << DevicePixels(logical.x(), ratio) << ' '
        << DevicePixels(logical.y(), ratio) << ' ' << DevicePixels(logical.width(), ratio) << ' '
        << DevicePixels(logical.height(), ratio) << '\n';
}

void PrintWindow(QTextStream &out, QWidget *window)
{
    window->show();
    QApplication::processEvents();
    Print(out, window, QStringLiteral("(window)"), QRect(QPoint(0, 0), window->size()));
    for (const QWidget *control : window->findChildren<QWidget *>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || control->isWindow())
            continue;
        Print(out, window, name, QRect(control->mapTo(window, QPoint(0, 0)), control->size()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const std::function<QWidget *()> windows[] = {
        [] { return new Kestrum; },
        [] { return new Kestrum2; },
        [] { return new Kestrum3; },
        [] { return new dieabout; },
    };
    for (const auto &create : windows) {
        std::unique_ptr<QWidget> window(create());
        PrintWindow(out, window.get());
    }
    return 0;
}
