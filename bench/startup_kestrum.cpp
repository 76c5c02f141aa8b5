// The program's own start-up, with a probe at the first paint.

#include "app/kestrum.h"
#include "app/windowframe.h"
#include "bench/startupprobe.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstPaintProbe probe;
    app.installEventFilter(&probe);
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setDesktopFileName(QStringLiteral("kestrum"));
    QApplication::setWindowIcon(ProgramIcon());
    auto *window = new Kestrum;
    window->show();
    return QApplication::exec();
}
