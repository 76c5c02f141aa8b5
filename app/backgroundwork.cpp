#include "app/backgroundwork.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// What a user waits for without a word.
constexpr int kQuietMilliseconds = 500;

} // namespace

void RunInBackground(QWidget *parent, const QString &label, std::atomic_bool &cancel,
                     const std::function<void()> &work)
{
    const std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    thread->start();
    quiet.start(kQuietMilliseconds);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!thread->isFinished()) {
        // Its parent may go while it shows (the program ended), and take it.
        const QPointer<QProgressDialog> progress
            = new QProgressDialog(label, QProgressDialog::tr("Cancel"), 0, 0, parent);
        progress->setWindowTitle(QStringLiteral("Kestrum"));
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        QObject::connect(progress, &QProgressDialog::canceled, [&cancel] { cancel = true; });
        QObject::connect(progress, &QObject::destroyed, [&cancel] { cancel = true; });
        progress->show();
        // The thread may have ended in between, its word already spent.
        if (!thread->isFinished())
            loop.exec();
        delete progress.data();
    }
    thread->wait();
}
