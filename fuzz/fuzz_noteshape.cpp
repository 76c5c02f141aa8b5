// Feeds arbitrary bytes to what File > open reads before building a
// document: the shape of a file as RTF and as plain text, and plain-text
// decoding. Run from the build tree:
//   fuzz/fuzz_noteshape -max_total_time=300 -timeout=10 corpus-dir ../../fuzz/corpus
#include "notes/notecost.h"
#include "notes/plaintext.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const NoteShape rtf = ShapeOfRtf(bytes);
    const NoteShape plain = ShapeOfPlainText(bytes);
    // Every count is bounded by the input's size.
    if (rtf.characters > rtf.bytes || rtf.paragraphs > rtf.bytes + 1 || rtf.longestParagraph > rtf.characters
        || plain.paragraphs > plain.bytes + 1 || plain.longestParagraph > plain.bytes)
        __builtin_trap();
    if (PlainTextFromBytes(bytes).size() > qsizetype(size))
        __builtin_trap();
    return 0;
}
