// RTF load speed and memory: generated files of formatted text (many runs,
// colour changes, \'hh and \uN characters, a table row now and then) and
// one that is mostly a large PNG picture, and one of many metafile charts,
// read into a QTextDocument.
//
// Speed comes from Google Benchmark (bytes_per_second). Peak memory is
// measured in a child process per file, so one file's peak cannot hide
// another's: the table printed at the end gives the growth of the peak
// resident size while loading, above what the process held with the file's
// bytes in memory, and the whole process's peak.
#include "bench/formattedrtf.h"
#include "notes/rtf/rtfreader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr qsizetype kMegabyte = qsizetype(1024) * 1024;

// A noise image barely compresses, so its PNG fills most of the file.
QByteArray PictureRtf(qsizetype size)
{
    const int side = int(std::sqrt(double(size) / 2 / 3));
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    QByteArray rtf = "{\\rtf1\\ansi A picture:\\par{\\pict\\pngblip\\picwgoal7200\\pichgoal7200\n";
    const QByteArray hex = png.toHex();
    rtf.reserve(hex.size() + hex.size() / 64 + 256);
    for (qsizetype i = 0; i < hex.size(); i += 128)
        rtf += hex.mid(i, 128) + "\r\n";
    rtf += "}\\par After the picture.\\par}";
    return rtf;
}

// A chart metafile from a word processor's file, once per paragraph, each
// shown three inches wide.
QByteArray MetafileRtf(int pictures)
{
    QFile file(QStringLiteral(KESTRUM_TEST_DATA "/wmf/chart.wmf"));
    const QByteArray hex = file.open(QIODevice::ReadOnly) ? file.readAll().toHex() : QByteArray();
    QByteArray rtf = "{\\rtf1\\ansi\n";
    for (int i = 0; i < pictures; ++i) {
        rtf += "Chart " + QByteArray::number(i) + ":{\\pict\\wmetafile8\\picwgoal4320\\pichgoal2880 ";
        for (qsizetype at = 0; at < hex.size(); at += 128)
            rtf += hex.mid(at, 128) + "\r\n";
        rtf += "}\\par\n";
    }
    return rtf + "}";
}

// Tables: `rows` rows whose cells differ from row to row (count, edges and
// a merged pair now and then), as a file pasted together from several
// tables has them.
QByteArray DifferingRowsRtf(int rows)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\colortbl;\\red200\\green220\\blue240;}\n";
    for (int row = 0; row < rows; ++row) {
        const int cells = 2 + row % 4;
        const int width = 1200 + 240 * (row % 3);
        rtf += "\\trowd\\trgaph108\\trleft-108";
        for (int cell = 0; cell < cells; ++cell) {
            if (row % 5 == 0 && cell == 0)
                rtf += "\\clcbpat1";
            rtf += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx"
                + QByteArray::number((cell + 1) * width);
        }
        rtf += "\\pard\\intbl";
        for (int cell = 0; cell < cells; ++cell)
            rtf += " r" + QByteArray::number(row) + "c" + QByteArray::number(cell) + "\\cell";
        rtf += "\\row\n";
    }
    rtf += "\\pard after\\par}";
    return rtf;
}

// Each row one cell wider than the one before it.
QByteArray GrowingRowsRtf(int rows)
{
    QByteArray rtf = "{\\rtf1\\ansi\n";
    for (int row = 0; row < rows; ++row) {
        rtf += "\\trowd";
        for (int cell = 0; cell <= row; ++cell)
            rtf += "\\cellx" + QByteArray::number(100 * (cell + 1));
        rtf += "\\pard\\intbl";
        for (int cell = 0; cell <= row; ++cell)
            rtf += " x\\cell";
        rtf += "\\row\n";
    }
    rtf += "\\pard after\\par}";
    return rtf;
}

// `rows` rows of the same three cells.
QByteArray LongTableRtf(int rows)
{
    QByteArray rtf = "{\\rtf1\\ansi\n";
    for (int row = 0; row < rows; ++row) {
        rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl Sword\\cell 1d8\\cell "
            + QByteArray::number(row) + " gp\\cell\\row\n";
    }
    rtf += "\\pard after\\par}";
    return rtf;
}

// `paragraphs` paragraphs, each with a tab stop of its own: as many block
// formats, which differ only in their tab positions.
QByteArray OwnTabStopsRtf(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\n";
    for (int k = 0; k < paragraphs; ++k)
        rtf += "\\pard\\tx" + QByteArray::number(100 + k) + " Sword\\tab 1d8\\par\n";
    return rtf + "}";
}

// `fonts` fonts, each used once: as many character formats, which differ
// only in their font families.
QByteArray ManyFontsRtf(int fonts)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl";
    for (int k = 0; k < fonts; ++k)
        rtf += "{\\f" + QByteArray::number(k) + " Font " + QByteArray::number(k) + ";}";
    rtf += "}\n";
    for (int k = 0; k < fonts; ++k)
        rtf += "\\f" + QByteArray::number(k) + " x";
    return rtf + "}";
}

// `size` is megabytes for text and pictures, rows for tables, paragraphs or
// fonts for those.
QByteArray MakeRtf(const QByteArray &kind, qsizetype size)
{
    if (kind == "tabstops")
        return OwnTabStopsRtf(int(size));
    if (kind == "fonts")
        return ManyFontsRtf(int(size));
    if (kind == "picture")
        return PictureRtf(size * kMegabyte);
    if (kind == "differing")
        return DifferingRowsRtf(int(size));
    if (kind == "growing")
        return GrowingRowsRtf(int(size));
    if (kind == "longtable")
        return LongTableRtf(int(size));
    return FormattedRtf(size * kMegabyte);
}

void LoadRtf(benchmark::State &state, const char *kind)
{
    const QByteArray rtf = MakeRtf(kind, state.range(0));
    for (auto _ : state) {
        auto *document = new QTextDocument;
        ReadRtf(rtf, document);
        benchmark::DoNotOptimize(document->characterCount());
        state.PauseTiming();
        delete document;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
    state.counters["file_MB"] = double(rtf.size()) / kMegabyte;
}

void BM_LoadFormattedRtf(benchmark::State &state)
{
    LoadRtf(state, "formatted");
}

void BM_LoadPictureRtf(benchmark::State &state)
{
    LoadRtf(state, "picture");
}

void BM_LoadTableDifferingRows(benchmark::State &state)
{
    LoadRtf(state, "differing");
}

void BM_LoadTableGrowingRows(benchmark::State &state)
{
    LoadRtf(state, "growing");
}

void BM_LoadLongTable(benchmark::State &state)
{
    LoadRtf(state, "longtable");
}

void BM_LoadOwnTabStops(benchmark::State &state)
{
    LoadRtf(state, "tabstops");
}

void BM_LoadManyFonts(benchmark::State &state)
{
    LoadRtf(state, "fonts");
}

// The same document's runs and paragraphs inserted again through a
// QTextCursor, with nothing to read: what Qt's document building alone costs.
struct Piece
{
    bool newBlock = false;
    QTextBlockFormat blockFormat;
    QString text;
    QTextCharFormat charFormat;
};

std::vector<Piece> PiecesOf(QTextDocument &document)
{
    std::vector<Piece> pieces;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.textList() || QTextCursor(block).currentTable())
            continue;
        bool first = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            pieces.push_back({first, block.blockFormat(), it.fragment().text(), it.fragment().charFormat()});
            first = false;
        }
    }
    return pieces;
}

void BM_QtBuildOnly(benchmark::State &state)
{
    const QByteArray rtf = MakeRtf("formatted", state.range(0));
    QTextDocument source;
    ReadRtf(rtf, &source);
    const std::vector<Piece> pieces = PiecesOf(source);
    for (auto _ : state) {
        auto *document = new QTextDocument;
        document->setUndoRedoEnabled(false);
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        for (const Piece &piece : pieces) {
            if (piece.newBlock && &piece != &pieces.front())
                cursor.insertBlock(piece.blockFormat);
            cursor.insertText(piece.text, piece.charFormat);
        }
        cursor.endEditBlock();
        state.PauseTiming();
        delete document;
        state.ResumeTiming();
    }
    // Counted against the RTF's size, to compare with BM_LoadFormattedRtf.
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
    state.counters["runs"] = double(pieces.size());
}

// Per picture: drawn at twice its shown size (576 x 384 pixels), as for a
// high-density screen.
void BM_LoadMetafileRtf(benchmark::State &state)
{
    const QByteArray rtf = MetafileRtf(int(state.range(0)));
    for (auto _ : state) {
        auto *document = new QTextDocument;
        ReadRtf(rtf, document);
        benchmark::DoNotOptimize(document->characterCount());
        state.PauseTiming();
        delete document;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.counters["pictures"] = double(state.range(0));
}

BENCHMARK(BM_LoadFormattedRtf)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPictureRtf)->Arg(50)->Unit(benchmark::kMillisecond);
// 10,000 rows; 200 rows of up to 200 cells (about 400 KB); 10^5 rows.
BENCHMARK(BM_LoadTableDifferingRows)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTableGrowingRows)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLongTable)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadMetafileRtf)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOwnTabStops)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadManyFonts)->Arg(16384)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QtBuildOnly)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The high-water mark of this process's resident memory. getrusage's
// ru_maxrss would do, but Linux carries it over exec from the parent.
long PeakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Child process: load one file once and print "file_bytes peak_before peak_after".
int MeasureOnce(const QByteArray &kind, qsizetype megabytes)
{
    const QByteArray rtf = MakeRtf(kind, megabytes);
    // Making the file has its own peak (a picture is encoded first): reset the
    // high-water mark to what is resident now, with the file in memory.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    clearRefs.close();
    const long before = PeakKilobytes();
    {
        QTextDocument document;
        ReadRtf(rtf, &document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    std::printf("%lld %ld %ld\n", static_cast<long long>(rtf.size()), before, PeakKilobytes());
    return 0;
}

void ReportPeakMemory(const QString &program)
{
    std::printf("\n%-10s %8s %10s %10s %12s\n", "file", "MB", "peak MB", "x file", "(with input)");
    const std::pair<const char *, int> cases[]
        = {{"formatted", 1},     {"formatted", 10}, {"formatted", 50},    {"picture", 50},
           {"differing", 10000}, {"growing", 200},  {"longtable", 100000}};
    for (const auto &[kind, megabytes] : cases) {
        QProcess child;
        child.start(program, {"--peak-memory", kind, QString::number(megabytes)});
        child.waitForFinished(-1);
        const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
        if (fields.size() != 3) {
            std::printf("%-10s %8d   (measurement failed)\n", kind, megabytes);
            continue;
        }
        const double fileMb = fields[0].toDouble() / kMegabyte;
        const double deltaMb = (fields[2].toDouble() - fields[1].toDouble()) / 1024;
        const double totalMb = fields[2].toDouble() / 1024;
        std::printf("%-10s %8.1f %10.1f %10.1f %9.1f MB\n", kind, fileMb, deltaMb, deltaMb / fileMb, totalMb);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--peak-memory") == 0)
        return MeasureOnce(argv[2], QByteArray(argv[3]).toLongLong());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReportPeakMemory(QCoreApplication::applicationFilePath());
    return 0;
}
