// A bare Qt program with the main window's widgets and nothing else: the
// yardstick for what the program itself adds to start-up.

#include "bench/startupprobe.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTextEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstPaintProbe probe;
    app.installEventFilter(&probe);

    QMainWindow window;
    auto *client = new QWidget(&window);
    window.setCentralWidget(client);
    for (int k = 0; k < 5; ++k) {
        (new QLineEdit(client))->setGeometry(16 + 56 * k, 8, 41, 19);
        (new QPushButton(QStringLiteral("Roll"), client))->setGeometry(8 + 56 * k, 32, 57, 25);
        auto *die = new QComboBox(client);
        die->setEditable(true);
        die->addItems({"2", "4", "6", "8", "10", "12", "20", "100"});
        die->setGeometry(8 + 56 * k, 56, 57, 21);
    }
    (new QPushButton(QStringLiteral("Sum"), client))->setGeometry(64, 88, 49, 17);
    (new QLineEdit(client))->setGeometry(120, 88, 57, 19);
    (new QPushButton(QStringLiteral("Clear All"), client))->setGeometry(184, 88, 49, 17);
    (new QTextEdit(client))->setGeometry(8, 112, 281, 273);
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&open"));
    file->addAction(QStringLiteral("&save"));
    file->addAction(QStringLiteral("&exit"));
    QMenu *roll = window.menuBar()->addMenu(QStringLiteral("&Roll"));
    roll->addAction(QStringLiteral("Dungeons && Dragons"));
    roll->addAction(QStringLiteral("Zarnith"));
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("About"));
    window.setGeometry(76, 102, 298, 419);
    window.show();
    return QApplication::exec();
}
