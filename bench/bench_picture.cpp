// Time per metafile picture: a generated chart of about 350 records (bars
// with their own brushes, grid lines, labels, a clip and saved states), drawn
// at a typical shown size and at twice that for a high-density screen; and a
// 24-bit DIB of a typical photo size.
#include "notes/pictures/picturedecoder.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <initializer_list>

namespace {

void AppendWords(QByteArray &out, std::initializer_list<int> words)
{
    for (int word : words) {
        out.append(char(word & 0xFF));
        out.append(char(word >> 8 & 0xFF));
    }
}

void AppendRecord(QByteArray &out, int function, const QByteArray &params)
{
    QByteArray padded = params;
    if (padded.size() % 2)
        padded.append('\0');
    const int words = 3 + int(padded.size() / 2);
    AppendWords(out, {words & 0xFFFF, words >> 16, function});
    out += padded;
}

QByteArray Words(std::initializer_list<int> words)
{
    QByteArray out;
    AppendWords(out, words);
    return out;
}

QByteArray ChartMetafile(int *recordCount)
{
    QByteArray records;
    int count = 0;
    const auto record = [&](int function, const QByteArray &params) {
        AppendRecord(records, function, params);
        ++count;
    };
    record(0x0103, Words({8}));
    record(0x020B, Words({0, 0}));
    record(0x020C, Words({6000, 9000}));
    record(0x001E, {});
    record(0x0416, Words({5800, 8800, 200, 200}));
    QByteArray font = Words({-180, 0, 0, 0, 400});
    font += QByteArray(8, '\0');
    font += QByteArray("DejaVu Sans").leftJustified(32, '\0');
    record(0x02FB, font);
    record(0x012D, Words({0}));
    record(0x0102, Words({1}));
    record(0x02FA, Words({0, 10, 0, 0x8080, 0x80}));
    record(0x012D, Words({1}));
    for (int i = 0; i < 30; ++i) {
        record(0x0214, Words({5500 - i * 180, 400}));
        record(0x0213, Words({5500 - i * 180, 8600}));
    }
    for (int i = 0; i < 40; ++i) {
        record(0x02FC, Words({0, ((i * 50) & 0xFF) | (((i * 90) & 0xFF) << 8), 200 - i * 3, 0}));
        record(0x012D, Words({2}));
        const int left = 500 + i * 200;
        record(0x041B, Words({5500, left + 150, 5500 - 100 * (i % 30 + 10), left}));
        record(0x012D, Words({1}));
        record(0x01F0, Words({2}));
        QByteArray label = Words({5700, left, 3, 0});
        label += QByteArray::number(i % 1000).rightJustified(3, '0');
        label.append('\0');
        AppendWords(label, {60, 60, 60});
        record(0x0A32, label);
    }
    record(0x0324, Words({4, 500, 5500, 8500, 1200, 8500, 1400, 500, 5500}));
    record(0x0127, Words({0xFFFF}));
    QByteArray wmf = Words({1, 9, 0x300});
    const int size = 9 + int(records.size() / 2) + 3;
    AppendWords(wmf, {size & 0xFFFF, size >> 16, count, 64, 0, 0});
    wmf += records;
    AppendWords(wmf, {3, 0, 0});
    *recordCount = count;
    return wmf;
}

void BM_MetafilePicture(benchmark::State &state)
{
    int records = 0;
    const QByteArray wmf = ChartMetafile(&records);
    const QSize size(int(state.range(0)), int(state.range(0)) * 2 / 3);
    for (auto _ : state) {
        std::optional<QImage> image = DecodePicture(wmf, PictureType::Wmf, size);
        benchmark::DoNotOptimize(image);
    }
    state.counters["records"] = records;
    state.counters["bytes"] = double(wmf.size());
}
BENCHMARK(BM_MetafilePicture)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

void BM_DibPicture(benchmark::State &state)
{
    const int width = 800;
    const int height = 600;
    QByteArray dib = Words({40, 0, width, 0, height, 0, 1, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    dib += QByteArray(qsizetype(width) * 3 * height, '\x5a');
    for (auto _ : state) {
        std::optional<QImage> image = DecodePicture(dib, PictureType::Dib, QSize());
        benchmark::DoNotOptimize(image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * dib.size());
}
BENCHMARK(BM_DibPicture)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv); // text in metafiles needs the font database
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
