// Feeds arbitrary bytes to the picture decoder. The first byte picks the
// picture type and the next two the image size (up to 128 x 128, so each run
// stays quick); the rest is the picture. Run from the build tree:
//   fuzz/fuzz_picture -max_total_time=900 -rss_limit_mb=2048 -timeout=10 \
//       corpus-dir ../../fuzz/corpus_picture
#include "fuzz/offscreenapplication.h"
#include "notes/pictures/picturedecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    static constexpr PictureType kTypes[]
        = {PictureType::Wmf, PictureType::Dib, PictureType::Wbitmap, PictureType::Wmf};
    const PictureType type = kTypes[data[0] % 4];
    const QSize pixelSize(data[1] % 128 + 1, data[2] % 128 + 1);
    PictureParams params;
    params.bitmap.width = pixelSize.width();
    params.bitmap.height = pixelSize.height();
    params.bitmap.bitsPerPixel = 1 << (data[0] >> 2 & 7) % 6; // 1, 2 (rejected), 4, 8, 16, 32
    params.bitmap.widthBytes = data[0] >> 5;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    const std::optional<QImage> image = DecodePicture(bytes, type, pixelSize, params);
    if (image && image->isNull())
        __builtin_trap(); // a decoded picture always has pixels
    return 0;
}
