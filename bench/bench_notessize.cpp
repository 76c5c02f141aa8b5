// How the time to open a formatted note grows with its size: for each size
// (megabytes; 2, 4, 8, 16 and 32 unless given), in the notes box of a main
// window, the time File > open takes to read, check and build the file, the
// time the window then takes to lay it out to its end, and the time to make
// the text File > save writes; then the growth exponent of the whole
// between the smallest and the largest size (1 is linear).
//
//   bench_notessize [MB...]
#include "app/kestrum.h"
#include "app/richtextbox.h"
#include "bench/formattedrtf.h"
#include "bench/noteswindow.h"
#include "notes/noteheight.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr qsizetype kMegabyte = qsizetype(1024) * 1024;

struct Times
{
    double load = 0;
    double layout = 0;
    double text = 0;
    double height = 0; // laid out, in pixels
    double estimate = 0; // the height estimate that decides refusals
    double Total() const { return load + layout + text; }
};

double Seconds(QElapsedTimer &timer)
{
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    return seconds;
}

Times Measure(const QString &file)
{
    Kestrum window;
    RichTextBox *notes = ShownNotes(window);
    Times times;
    QElapsedTimer timer;
    timer.start();
    if (!notes->LoadFile(file).ok)
        return {};
    times.load = Seconds(timer);
    WaitUntilLaidOut(*notes);
    times.layout = Seconds(timer);
    const QString text = notes->Text();
    times.text = Seconds(timer);
    times.height = notes->document()->documentLayout()->documentSize().height();
    times.estimate = EstimatedNotesHeight(*notes->document()).total;
    return text.isEmpty() ? Times() : times;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<int> sizes = SizesInMegabytes(app.arguments(), {2, 4, 8, 16, 32});

    QTemporaryDir dir;
    std::printf("%8s %10s %10s %10s %10s %10s %12s %12s\n", "MB", "load s", "layout s", "text s", "total s",
                "MB/s", "height px", "estimate px");
    std::vector<std::pair<double, double>> points; // size, seconds
    for (const int size : sizes) {
        const QByteArray rtf = FormattedRtf(size * kMegabyte);
        const QString file = dir.filePath(QStringLiteral("notes.rtf"));
        if (!WriteNoteFile(file, rtf))
            return 1;
        const Times t = Measure(file);
        const double megabytes = double(rtf.size()) / kMegabyte;
        std::printf("%8.1f %10.2f %10.2f %10.2f %10.2f %10.1f %12.0f %12.0f\n", megabytes, t.load, t.layout,
                    t.text, t.Total(), t.Total() > 0 ? megabytes / t.Total() : 0.0, t.height, t.estimate);
        std::fflush(stdout);
        points.emplace_back(megabytes, t.Total());
    }
    if (points.size() >= 2 && points.front().second > 0 && points.back().second > 0) {
        const double exponent = std::log(points.back().second / points.front().second)
            / std::log(points.back().first / points.front().first);
        std::printf("growth exponent from %.0f to %.0f MB: %.2f\n", points.front().first, points.back().first,
                    exponent);
    }
    return 0;
}
