#include "app/kestrum.h"
#include "app/terminate.h"
#include "app/windowframe.h"

#include <QApplication>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt meets a desktop it cannot reach with a few warnings and then a fatal
// error that aborts and advises reinstalling, which is wrong: nothing is
// broken, there is no desktop. While the application object is being made,
// its messages are held back, and that failure becomes one plain sentence.
struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler qtHandler = nullptr;
QList<HeldMessage> held;
QStringList triedPlatforms;

QString DisplayName(const char *variable)
{
    return QString::fromLocal8Bit(qgetenv(variable));
}

// "the X11 display ":1"", and the like, for each platform Qt tried.
QString TriedDisplays()
{
    QStringList displays;
    const auto add = [&displays](const QString &display) {
        if (!displays.contains(display))
            displays << display;
    };
    for (const QString &platform : std::as_const(triedPlatforms)) {
        if (platform == QLatin1String("xcb")) {
            const QString name = DisplayName("DISPLAY");
            add(name.isEmpty() ? QStringLiteral("an X11 display (DISPLAY is not set)")
                               : QStringLiteral("the X11 display \"%1\"").arg(name));
        } else if (platform.startsWith(QLatin1String("wayland"))) {
            const QString name = DisplayName("WAYLAND_DISPLAY");
            add(QStringLiteral("the Wayland display \"%1\"")
                    .arg(name.isEmpty() ? QStringLiteral("wayland-0") : name));
        } else {
            add(QStringLiteral("the \"%1\" platform").arg(platform));
        }
    }
    return displays.isEmpty() ? QStringLiteral("any display") : displays.join(QLatin1String(" or "));
}

[[noreturn]] void NoDesktop()
{
    const QString sentence
        = QStringLiteral("Kestrum needs a graphical desktop session, and could not open %1.\n")
              .arg(TriedDisplays());
    std::fputs(sentence.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // Nothing has been made that needs tidying, and Qt is half started.
    std::_Exit(1);
}

// Hands the held messages on as they would have been shown, and restores
// Qt's own handling.
void ReleaseStartupMessages()
{
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage &message : std::as_const(held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    held.clear();
}

void HoldStartupMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression plugin(
        QStringLiteral(R"re(Could not (?:load|find) the Qt platform plugin "([^"]+)")re"));
    const QRegularExpressionMatch tried = plugin.match(message);
    if (tried.hasMatch())
        triedPlatforms << tried.captured(1);
    if (type != QtFatalMsg) {
        held.append({type, context.category, message});
        return;
    }
    if (message.contains(QLatin1String("platform plugin")))
        NoDesktop();
    ReleaseStartupMessages();
    qt_message_output(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    qtHandler = qInstallMessageHandler(HoldStartupMessage);
    QApplication app(argc, argv);
    ReleaseStartupMessages();
    EndOnTerminate();
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setDesktopFileName(QStringLiteral(KESTRUM_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());

    auto *window = new Kestrum; // deletes itself when closed
    window->show();
    return QApplication::exec();
}
