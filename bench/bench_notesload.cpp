// Opening hostile, careless and long note files in the notes box: for each
// shape the table gives what a player waits for from File > open (the time
// to the document laid out in the box at its real width and font, to the
// first screen, the window's longest stall meanwhile, Ctrl+End right after
// the first screen), the time a key takes at the start, in the middle and
// at the end of the notes, and the process's peak memory; or how the open
// was refused. Each shape runs in a child process of its own (a fresh
// peak, an address-space limit, a time limit), so one shape cannot hide or
// break another.
//
//   bench_notesload [-j JOBS] [-t SECONDS] [-r RUNS] [SHAPE...]
//   bench_notesload [-j JOBS] [-t SECONDS] [-r RUNS] --files FILE-OR-DIRECTORY...
//                                                  (files of your own, or every
//                                                   .rtf file of a directory)
//   bench_notesload --write DIRECTORY [SHAPE...]   (the files alone, to open
//                                                   elsewhere: rtf2text, Kestrum)
//   bench_notesload --one open|paste FILE          (one file of your own, the
//                                                   same figures, in this process)
// With RUNS, each shape or file opens that many times, one after another,
// and a last table gives the median of each figure.
#include "app/kestrum.h"
#include "app/richtextbox.h"
#include "bench/formattedrtf.h"
#include "bench/hostileshapes.h"
#include "bench/noteswindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr qint64 kMegabyte = qint64(1024) * 1024;
// The address space a shape may take: far beyond any sane document, well
// below what would make the machine swap.
constexpr rlim_t kAddressLimit = rlim_t(6) * 1024 * 1024 * 1024;

enum class Action { Open, Paste };

struct Shape
{
    const char *name;
    Action action;
    std::function<QByteArray()> make;
};

using HostileShape::Repeated;
using HostileShape::Rtf;

// Rows that grow one cell wider each, up to `size` bytes.
QByteArray WideningTable(qsizetype size)
{
    QByteArray body;
    for (int cells = 1; body.size() < size; ++cells) {
        body += "\\trowd";
        for (int c = 1; c <= cells; ++c)
            body += "\\cellx" + QByteArray::number(c * 100);
        body += "\\pard\\intbl ";
        for (int c = 1; c <= cells; ++c)
            body += "a\\cell ";
        body += "\\row\n";
    }
    return Rtf(body);
}

QByteArray FontSizeChanges(int count)
{
    QByteArray body;
    body.reserve(qsizetype(count) * 10);
    for (int i = 0; i < count; ++i)
        body += "\\fs" + QByteArray::number(16 + 2 * (i % 12)) + " ab ";
    return Rtf(body);
}

// A picture that cannot be decoded, framed 20,000 pixels tall.
const QByteArray kTallFrame
    = "{\\pict\\wmetafile8\\picw2540000\\pich2540000\\picwgoal300000\\pichgoal300000 0100}";

// A picture shape the text wraps round, floating at the left.
const QByteArray kFloat = "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright240\\shpbottom240\\shpwr2"
                          "{\\sp{\\sn posh}{\\sv 1}}{\\sp{\\sn pib}{\\sv "
                          "{\\pict\\wmetafile8\\picw423\\pich423\\picwgoal240\\pichgoal240 0100}}}}}";

const std::vector<Shape> &Shapes()
{
    static const std::vector<Shape> shapes = {
        {"word-62k", Action::Open, [] { return QByteArray(62'500, 'x'); }},
        {"word-125k", Action::Open, [] { return QByteArray(125'000, 'x'); }},
        {"word-250k", Action::Open, [] { return QByteArray(250'000, 'x'); }},
        {"word-500k", Action::Open, [] { return QByteArray(500'000, 'x'); }},
        {"paste-250k", Action::Paste, [] { return QByteArray(250'000, 'x'); }},
        {"paste-500k", Action::Paste, [] { return QByteArray(500'000, 'x'); }},
        {"rtf-line-1e6", Action::Open, [] { return Rtf(Repeated("\\line ", 1'000'000)); }},
        {"rtf-hex-1e6", Action::Open, [] { return Rtf(Repeated("\\'e9", 1'000'000)); }},
        {"rtf-badhex-1e6", Action::Open, [] { return Rtf(Repeated("\\'zz", 1'000'000)); }},
        {"rtf-surrogate-1e6", Action::Open, [] { return Rtf(Repeated("\\u-10000?", 1'000'000)); }},
        {"rtf-fontsize-2e5", Action::Open, [] { return FontSizeChanges(200'000); }},
        {"rtf-table-widening", Action::Open, [] { return WideningTable(400'000); }},
        {"rtf-table-rows-1e5", Action::Open,
         [] {
             return Rtf(Repeated("\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl a\\cell b\\cell "
                                 "c\\cell\\row\n",
                                 100'000));
         }},
        {"rtf-table-rows-1e4", Action::Open,
         [] {
             return Rtf(Repeated("\\trowd\\cellx3000\\cellx6000\\pard\\intbl Orc\\cell 12 gold\\cell\\row\n",
                                 10'000));
         }},
        {"rtf-table-rows-1e5-2col", Action::Open,
         [] {
             return Rtf(Repeated("\\trowd\\cellx3000\\cellx6000\\pard\\intbl Orc\\cell 12 gold\\cell\\row\n",
                                 100'000));
         }},
        {"rtf-short-paragraphs-2e4", Action::Open,
         [] { return Rtf(Repeated("\\pard The orcs flee.\\par\n", 20'000)); }},
        {"rtf-text-then-table-1e4", Action::Open,
         [] {
             return Rtf(
                 "\\pard Loot of the orc camp, counted twice\\par\n"
                 + Repeated("\\trowd\\cellx3000\\cellx6000\\pard\\intbl Orc\\cell 12 gold\\cell\\row\n",
                            10'000));
         }},
        {"rtf-hugefont-6k", Action::Open, [] { return Rtf("\\fs3276 " + QByteArray(6000, 'x')); }},
        // Tabs in a paragraph with stops, paragraphs and fonts that differ only in a list.
        {"rtf-tabs-one-stop-2e4", Action::Open,
         [] { return Rtf("\\pard\\tx720 " + Repeated("a\\tab ", 20'000)); }},
        {"rtf-tabs-hanging-2e4", Action::Open,
         [] { return Rtf("\\pard\\li720\\fi-360 " + Repeated("a\\tab ", 20'000)); }},
        {"rtf-tabs-leaders-1e5", Action::Open,
         [] { return Rtf("\\pard\\tqr\\tldot\\tx4000 " + Repeated("abcd\\tab ", 100'000)); }},
        {"rtf-tabstop-words-1e6", Action::Open,
         [] { return Rtf("\\pard" + Repeated("\\tqr\\tldot\\tx100", 1'000'000) + " abcde\\par"); }},
        // A million stops over 64 positions, their kinds and leaders changing, then
        // 2,000 tabs in the paragraph they make.
        {"rtf-tabstops-1e6-2000-tabs", Action::Open,
         [] {
             const QByteArray kinds[] = {"", "\\tqr", "\\tqc", "\\tqdec"};
             const QByteArray leaders[]
                 = {"\\tldot", "\\tlhyph", "\\tlul", "\\tlth", "\\tleq", "\\tlmdot", ""};
             QByteArray stops;
             for (int k = 0; k < 1'000'000; ++k)
                 stops += kinds[k % 4] + leaders[k % 7] + "\\tx" + QByteArray::number(100 + k % 64 * 100);
             return Rtf("\\pard" + stops + " " + Repeated("a\\tab ", 2'000) + "\\par");
         }},
        {"rtf-own-tabstops-2e4", Action::Open,
         [] {
             QByteArray body;
             for (int k = 0; k < 20'000; ++k)
                 body += "\\pard\\tx" + QByteArray::number(100 + k) + " a\\tab b\\par\n";
             return Rtf(body);
         }},
        {"rtf-fonts-16k", Action::Open,
         [] {
             QByteArray table = "{\\fonttbl";
             QByteArray body;
             for (int k = 0; k < 16'384; ++k) {
                 table += "{\\f" + QByteArray::number(k) + " Font " + QByteArray::number(k) + ";}";
                 body += "\\f" + QByteArray::number(k) + " x";
             }
             return Rtf(table + "}" + body);
         }},
        // Tall lines and paragraphs, and tabs to a stop past the box.
        {"tall-spaced-letters", Action::Open,
         [] { return Rtf("\\pard\\sl31680{\\expndtw1440 " + QByteArray(12'000, 'x') + "}\\par"); }},
        {"tall-frames-500", Action::Open, [] { return Rtf(Repeated(kTallFrame, 500)); }},
        {"tall-frames-2000-paras", Action::Open, [] { return Rtf(Repeated(kTallFrame + "\\par\n", 2000)); }},
        {"floats-8k", Action::Open,
         [] { return Rtf(Repeated("\\pard " + kFloat + "A line beside it.\\par\n", 8000)); }},
        {"tall-spaced-empty-8k", Action::Open,
         [] { return Rtf(Repeated("\\pard\\sb31680\\sa31680\\par\n", 8000)); }},
        {"tall-lines-15k", Action::Open, [] { return Rtf(Repeated("\\pard\\sl31680 x\\par\n", 15'000)); }},
        {"tall-tabs-past-box-8k", Action::Open,
         [] { return Rtf("\\pard\\sl31680\\tx31680 " + Repeated("x\\tab ", 8000)); }},
        {"tabs-past-box-5e5", Action::Open,
         [] { return Rtf("\\pard\\tx31680 " + Repeated("x\\tab ", 500'000)); }},
        // Metafiles that cost more than their size.
        {"wmf-wide-pen-lines-1e3", Action::Open,
         [] { return Rtf(HostileShape::Picture(HostileShape::WidePenLines(1000))); }},
        {"wmf-wide-pen-lines-1e4", Action::Open,
         [] { return Rtf(HostileShape::Picture(HostileShape::WidePenLines(10'000))); }},
        {"wmf-wide-pen-polyline", Action::Open, HostileShape::WidePenPolyline},
        {"wmf-wide-pen-shape", Action::Open, HostileShape::WidePenShape},
        {"wmf-zigzag-polygons", Action::Open, HostileShape::ZigzagPolygons},
        {"wmf-regions-2e4", Action::Open, HostileShape::ManyRegions},
        {"wmf-text-extents-2e5", Action::Open, HostileShape::TextAtNewExtents},
        {"wmf-rle-stretches-40", Action::Open,
         [] { return Rtf(HostileShape::Picture(HostileShape::RleStretches(40))); }},
        {"wmf-far-blits", Action::Open, HostileShape::FarBlits},
        {"wmf-rle-pictures-200", Action::Open,
         [] {
             const QByteArray wmf = HostileShape::RleStretches(1).toHex();
             return Rtf(Repeated("{\\pict\\wmetafile8\\picwgoal240\\pichgoal240 " + wmf + "}", 200));
         }},
        // Tables, lists and notes whose parts multiply.
        {"table-merged-down-12k", Action::Open, HostileShape::MergedDownTable},
        {"list-deep-labels-5e4", Action::Open, HostileShape::DeepListLabels},
        {"footnotes-3e5", Action::Open, HostileShape::ManyFootnotes},
        // One piece (a paragraph, a table) that Qt lays out in one go, at
        // the cost of what it holds; and letters wider than the height
        // estimate reckons.
        {"table-wordy-cells-2000", Action::Open,
         [] {
             const QByteArray cell = QByteArray("The party rests at the inn. ").repeated(72) + "\\cell ";
             return Rtf(
                 Repeated("\\trowd\\cellx4000\\cellx8000\\pard\\intbl " + cell + cell + "\\row\n", 1000));
         }},
        {"table-bordered-cells-24k", Action::Open,
         [] {
             const QByteArray border = "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs";
             return Rtf(Repeated("\\trowd" + border + "\\cellx2000" + border + "\\cellx4000" + border
                                     + "\\cellx6000\\pard\\intbl Orc\\cell 12 gold\\cell watch\\cell\\row\n",
                                 8000));
         }},
        {"paragraph-runs-850k", Action::Open,
         [] { return Rtf("\\pard " + Repeated("\\b a\\b0 b", 425'000) + "\\par"); }},
        {"wide-letters-185-paras", Action::Open,
         [] {
             return Rtf(
                 Repeated("\\pard\\fs200 " + Repeated("\\u198?\\u198?\\u198? ", 100) + "\\par\n", 185));
         }},
        {"rtf-hugefont-words", Action::Open,
         [] { return Rtf("\\fs3276 " + QByteArray("x ").repeated(4000)); }},
        {"newlines-20M", Action::Open, [] { return QByteArray(20 * kMegabyte, '\n'); }},
        {"newlines-100M", Action::Open, [] { return QByteArray(100 * kMegabyte, '\n'); }},
        {"rtf-par-20M", Action::Open, [] { return Rtf(Repeated("\\par\n", 4 * kMegabyte)); }},
        {"rtf-formatted-1M", Action::Open, [] { return FormattedRtf(kMegabyte); }},
        {"rtf-formatted-2M", Action::Open, [] { return FormattedRtf(2 * kMegabyte); }},
        {"rtf-formatted-4M", Action::Open, [] { return FormattedRtf(4 * kMegabyte); }},
        {"rtf-formatted-8M", Action::Open, [] { return FormattedRtf(8 * kMegabyte); }},
        {"rtf-formatted-10M", Action::Open, [] { return FormattedRtf(10 * kMegabyte); }},
        {"rtf-formatted-16M", Action::Open, [] { return FormattedRtf(16 * kMegabyte); }},
        {"rtf-formatted-32M", Action::Open, [] { return FormattedRtf(32 * kMegabyte); }},
        {"rtf-formatted-50M", Action::Open, [] { return FormattedRtf(50 * kMegabyte); }},
        {"rtf-formatted-96M", Action::Open, [] { return FormattedRtf(96 * kMegabyte); }},
        {"text-20M", Action::Open,
         [] {
             return Repeated("The party rests at the inn and rolls for the night watch.\r\n",
                             20 * kMegabyte / 59);
         }},
    };
    return shapes;
}

qint64 StatusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The longest time the window's event loop went without turning, while
// it lives: what a player sees as the window stalling.
class StallWatch
{
public:
    StallWatch()
    {
        m_since.start();
        QObject::connect(&m_tick, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_tick.start(1);
    }
    double LongestSeconds() const { return double(std::max(m_longest, m_since.elapsed())) / 1000; }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Milliseconds a key takes, typed at `position` and shown.
double KeyMilliseconds(RichTextBox *notes, int position)
{
    PutCursorAt(notes, position);
    QElapsedTimer timer;
    timer.start();
    for (const char c : QByteArray("typing")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(QChar::fromLatin1(c)));
        QApplication::sendEvent(notes, &press);
        QApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / 1e6 / 6;
}

// What a player waits for, in seconds: the first screen after File > open
// (or a paste), Ctrl+End right after it, the whole layout, and the longest
// stall of the window meanwhile.
struct Waits
{
    double firstScreen = 0;
    double toTheEnd = 0;
    double laidOut = 0;
    double longestStall = 0;
};

// Opens or pastes one file into the notes box of a main window: what the
// player waits for, then the keys' costs and memory, apart by tabs, as the
// table's columns give them.
QByteArray RunOne(const QString &action, const QString &file)
{
    Kestrum window;
    RichTextBox *notes = ShownNotes(window);
    PaintSeen paint(notes->viewport());
    const qint64 before = StatusKilobytes("VmRSS:");
    QString outcome = QStringLiteral("ok");
    Waits waits;
    {
        const StallWatch stalls;
        QElapsedTimer timer;
        timer.start();
        if (action == QLatin1String("paste")) {
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            QApplication::clipboard()->setText(QString::fromLatin1(in.readAll()));
            notes->paste();
        } else {
            const FileResult loaded = notes->LoadFile(file);
            if (!loaded.ok)
                outcome = QStringLiteral("refused: ") + loaded.reason;
        }
        const ScreenWaits screens = AwaitScreens(notes, paint, timer);
        waits.firstScreen = double(screens.firstScreen) / 1e9;
        waits.toTheEnd = double(screens.toTheEnd) / 1e9;
        waits.laidOut = double(screens.laidOut) / 1e9;
        waits.longestStall = stalls.LongestSeconds();
    }
    const int length = notes->document()->characterCount();
    const double start = KeyMilliseconds(notes, 0);
    const double middle = KeyMilliseconds(notes, length / 2);
    const double end = KeyMilliseconds(notes, length);
    return QString::asprintf("%.2f\t%.2f\t%.2f\t%.2f\t%.1f\t%.1f\t%.1f\t%lld\t%lld\t%s", waits.laidOut,
                             waits.firstScreen, waits.longestStall, waits.toTheEnd, start, middle, end,
                             static_cast<long long>(StatusKilobytes("VmHWM:") >> 10),
                             static_cast<long long>(before >> 10), qPrintable(outcome))
        .toUtf8();
}

// One open to run: a shape, written to a scratch file first, or a file.
struct Job
{
    QByteArray name;
    Action action = Action::Open;
    std::function<QByteArray()> make; // empty: `file` is there already
    QString file;
};

struct Running
{
    const Job *job;
    QProcess *process;
    QElapsedTimer started;
};

constexpr int kFigures = 9;

// The table's head, whose rows are named by `what` (a shape or a file).
void PrintHeader(const char *what)
{
    std::printf("%-24s %8s %8s %8s %8s %8s %8s %8s %8s %8s  %s\n", "", "laid out", "first", "longest",
                "Ctrl+End", "key at", "key in", "key at", "peak", "before", "");
    std::printf("%-24s %8s %8s %8s %8s %8s %8s %8s %8s %8s  %s\n", what, "s", "screen s", "stall s", "s",
                "start ms", "mid ms", "end ms", "MB", "MB", "outcome");
}

void PrintRow(const char *shape, const QList<QByteArray> &fields)
{
    std::printf("%-24s", shape);
    for (int i = 0; i < kFigures; ++i)
        std::printf(" %8s", fields.value(i).constData());
    std::printf("  %s\n", fields.mid(kFigures).join('\t').constData());
    std::fflush(stdout);
}

QList<QByteArray> Report(const Running &run, int timeoutSeconds)
{
    QProcess &p = *run.process;
    QByteArray line = p.readAllStandardOutput().trimmed();
    const QByteArray none = QByteArray("-\t").repeated(kFigures);
    if (line.isEmpty()) {
        line = p.exitStatus() == QProcess::CrashExit || run.started.elapsed() >= qint64(timeoutSeconds) * 1000
            ? none + "no result: killed or crashed after "
                + QByteArray::number(double(run.started.elapsed()) / 1000, 'f', 1) + " s"
            : none + "failed: " + p.readAllStandardError().left(200);
    }
    QList<QByteArray> fields = line.split('\t');
    PrintRow(run.job->name.constData(), fields);
    return fields;
}

// The median of each figure over a job's runs (a run without figures
// counts as none), and the last run's outcome.
void PrintMedians(const std::vector<Job> &jobs, const QHash<QByteArray, QList<QList<QByteArray>>> &results)
{
    std::printf("\nmedians\n");
    PrintHeader("shape");
    for (const Job &job : jobs) {
        const QList<QList<QByteArray>> &runs = results.value(job.name);
        QList<QByteArray> medians;
        for (int i = 0; i < kFigures; ++i) {
            std::vector<double> values;
            for (const QList<QByteArray> &run : runs) {
                bool ok = false;
                const double value = run.value(i).toDouble(&ok);
                if (ok)
                    values.push_back(value);
            }
            if (values.empty()) {
                medians << "-";
                continue;
            }
            std::sort(values.begin(), values.end());
            medians << QByteArray::number(values[values.size() / 2], 'f', i < 4 ? 2 : 1);
        }
        medians += runs.isEmpty() ? QList<QByteArray>() : runs.back().mid(kFigures);
        PrintRow(job.name.constData(), medians);
    }
}

int WriteAll(const QString &directory, const QStringList &wanted)
{
    for (const Shape &shape : Shapes()) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(shape.name)))
            continue;
        QFile out(QDir(directory).filePath(QLatin1String(shape.name) + QLatin1String(".rtf")));
        if (!out.open(QIODevice::WriteOnly) || out.write(shape.make()) < 0 || !out.flush())
            return 1;
    }
    return 0;
}

int RunJobs(const std::vector<Job> &jobs, int parallel, int timeoutSeconds, int runs)
{
    QTemporaryDir dir;
    PrintHeader("shape");
    QHash<QByteArray, QList<QList<QByteArray>>> results;
    std::vector<Running> running;
    auto finishOne = [&](bool wait) {
        for (auto it = running.begin(); it != running.end(); ++it) {
            QProcess &p = *it->process;
            if (!p.waitForFinished(wait ? 100 : 0) && it->started.elapsed() < qint64(timeoutSeconds) * 1000)
                continue;
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished();
            }
            results[it->job->name] << Report(*it, timeoutSeconds);
            if (it->job->make)
                QFile::remove(p.arguments().value(2));
            delete it->process;
            running.erase(it);
            return true;
        }
        return false;
    };
    for (int run = 0; run < runs; ++run) {
        for (const Job &job : jobs) {
            while (int(running.size()) >= parallel)
                finishOne(true);
            QString file = job.file;
            if (job.make) {
                file = dir.filePath(QString::fromLatin1(job.name));
                QFile out(file);
                out.open(QIODevice::WriteOnly);
                out.write(job.make());
                out.close();
            }
            auto *process = new QProcess;
            process->setProcessChannelMode(QProcess::SeparateChannels);
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--child"),
                            job.action == Action::Paste ? QStringLiteral("paste") : QStringLiteral("open"),
                            file});
            running.push_back({&job, process, {}});
            running.back().started.start();
        }
    }
    while (!running.empty())
        finishOne(true);
    if (runs > 1)
        PrintMedians(jobs, results);
    return 0;
}

std::vector<Job> ShapeJobs(const QStringList &wanted)
{
    std::vector<Job> jobs;
    for (const Shape &shape : Shapes()) {
        if (wanted.isEmpty() || wanted.contains(QLatin1String(shape.name)))
            jobs.push_back({shape.name, shape.action, shape.make, {}});
    }
    return jobs;
}

// Files as given, and a directory's .rtf files in the order of their names.
std::vector<Job> FileJobs(const QStringList &paths)
{
    std::vector<Job> jobs;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QFileInfoList files = info.isDir()
            ? QDir(path).entryInfoList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name)
            : QFileInfoList {info};
        for (const QFileInfo &file : files)
            jobs.push_back({file.completeBaseName().toUtf8(), Action::Open, {}, file.absoluteFilePath()});
    }
    return jobs;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // --child is a shape's own process, which hands its figures to the table.
    const bool child = argc == 4 && std::strcmp(argv[1], "--child") == 0;
    if (child || (argc == 4 && std::strcmp(argv[1], "--one") == 0)) {
        const rlimit limit {kAddressLimit, kAddressLimit};
        setrlimit(RLIMIT_AS, &limit);
        QApplication app(argc, argv);
        const QString file = QFile::decodeName(argv[3]);
        const QByteArray figures = RunOne(QString::fromLatin1(argv[2]), file);
        if (child) {
            std::printf("%s\n", figures.constData());
        } else {
            PrintHeader("file");
            PrintRow(qPrintable(QFileInfo(file).fileName()), figures.split('\t'));
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("--write"))
        return WriteAll(args[1], args.mid(2));
    int jobs = 1;
    int timeout = 60;
    int runs = 1;
    while (args.size() >= 2
           && (args[0] == QLatin1String("-j") || args[0] == QLatin1String("-t")
               || args[0] == QLatin1String("-r"))) {
        int &value = args[0] == QLatin1String("-j") ? jobs : args[0] == QLatin1String("-t") ? timeout : runs;
        value = qMax(1, args[1].toInt());
        args = args.mid(2);
    }
    if (!args.isEmpty() && args[0] == QLatin1String("--files"))
        return RunJobs(FileJobs(args.mid(1)), jobs, timeout, runs);
    return RunJobs(ShapeJobs(args), jobs, timeout, runs);
}
