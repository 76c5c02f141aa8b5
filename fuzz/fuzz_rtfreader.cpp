// Feeds arbitrary bytes to the RTF reader. Run from the build tree:
//   fuzz/fuzz_rtfreader -max_total_time=660 -rss_limit_mb=2048 -timeout=10 \
//       -dict=../../fuzz/rtf.dict corpus-dir ../../fuzz/corpus
#include "notes/rtf/rtfreader.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

namespace {
QGuiApplication *g_application = nullptr;
}

// Fontconfig keeps its configuration until FcFini(), which Qt never calls
// while it runs: the first text a metafile draws looks like a leak.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime looks this name up
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Pictures in a document need a GUI application; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Image decoders complain about every broken picture; keep the output readable.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    g_application = new QGuiApplication(*argc, *argv);
    // A font table's \falt asks the font database; fontconfig loads it once
    // and keeps it for the life of the process. Load it before the first
    // input, so it is not counted as that input's leak.
    QFontDatabase::hasFamily(QStringLiteral("Kestrum fuzzing"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTextDocument document;
    ReadRtf(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), &document);
    return 0;
}
