// Prints where every named control of every window lies, in device pixels,
// one line each: "window control x y width height". tst_scaling runs it
// under different QT_SCALE_FACTOR values and compares the figures.

#include "tests/programwindows.h"

#include <QApplication>
#include <QTextStream>

#include <cmath>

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
    for (const auto &make : WindowMakers()) {
        const std::unique_ptr<QWidget> window = make();
        PrintWindow(out, window.get());
    }
    return 0;
}
