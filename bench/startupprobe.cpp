#include "bench/startupprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

// The start script passes the time it launched us in KESTRUM_BENCH_T0 (ns of
// the real-time clock), so dynamic loading counts too.
bool FirstPaintProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (!reported && event->type() == QEvent::Paint && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isWindow()) {
        reported = true;
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        const double t0 = qEnvironmentVariable("KESTRUM_BENCH_T0").toDouble();
        const double ms = (double(now.tv_sec) * 1e9 + double(now.tv_nsec) - t0) / 1e6;
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("first-paint-ms %.2f peak-rss-kb %ld\n", ms, usage.ru_maxrss);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return false;
}
