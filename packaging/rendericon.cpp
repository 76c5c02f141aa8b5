// Usage: rendericon SVG SIZE PNG
// Renders the program's SVG icon as a square PNG, for the desktops and menus
// that look only for the fixed-size icons of the hicolor theme.

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream errors(stderr);
    bool sized = false;
    const int size = arguments.value(2).toInt(&sized);
    if (arguments.size() != 4 || !sized || size <= 0) {
        errors << "usage: rendericon SVG SIZE PNG\n";
        return 2;
    }
    QImageReader reader(arguments[1]);
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    if (image.isNull()) {
        // Most often the SVG image plugin (Debian: libqt6svg6) is missing.
        errors << arguments[1] << ": " << reader.errorString() << '\n';
        return 1;
    }
    if (!image.save(arguments[3], "PNG")) {
        errors << arguments[3] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
