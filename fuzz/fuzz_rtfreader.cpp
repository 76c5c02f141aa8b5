// Feeds arbitrary bytes to the RTF reader. Run from the build tree:
//   fuzz/fuzz_rtfreader -max_total_time=660 -rss_limit_mb=2048 -timeout=10 \
//       -dict=../../fuzz/rtf.dict corpus-dir ../../fuzz/corpus
#include "fuzz/offscreenapplication.h"
#include "notes/rtf/rtfreader.h"

#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTextDocument document;
    ReadRtf(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), &document);
    return 0;
}
