#pragma once

// What the fuzz targets that draw or read documents share: a GUI
// application without a display, and the one leak report that is not theirs.
// Include it in one source file of a target.

#include <QFontDatabase>
#include <QGuiApplication>

// Fontconfig keeps its configuration until FcFini(), which Qt never calls
// while it runs: the first text drawn looks like a leak.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime looks this name up
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// Fonts and pictures need a GUI application; no display is used. Image
// decoders complain about every broken picture, so messages are dropped.
// The font database is loaded once, before the first input, so that
// fontconfig's lasting allocations are not counted as that input's leak.
inline void StartOffscreenApplication(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static auto *application = new QGuiApplication(*argc, *argv);
    Q_UNUSED(application);
    QFontDatabase::hasFamily(QStringLiteral("Kestrum fuzzing"));
}
