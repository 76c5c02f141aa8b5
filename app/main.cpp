#include "app/kestrum.h"
#include "app/windowframe.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setDesktopFileName(QStringLiteral(KESTRUM_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());

    auto *window = new Kestrum; // deletes itself when closed
    window->show();
    return QApplication::exec();
}
