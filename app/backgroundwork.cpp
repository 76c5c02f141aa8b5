#include "app/backgroundwork.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// What a user waits for without a word.
constexpr int kQuietMilliseconds = 500;

bool IsKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride
        || type == QEvent::InputMethod;
}

// Clicks, drags and the like: everything a user points with.
bool IsPointing(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

// The top-level widget that `to` is, belongs to, or is the window of.
QWidget *TopLevelOf(QObject *to)
{
    if (to->isWidgetType())
        return static_cast<QWidget *>(to)->window();
    if (to->isWindowType()) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() == to)
                return top;
        }
    }
    return nullptr;
}

// While the work runs, the busy window takes no clicks (a second command
// would start over the first, an edit would be lost when the new notes come
// in) and keeps what is typed at it, or at the progress window, for later.
// Installed on the application, it sees input before any control does, the
// menu bar's own handling of Alt included.
class InputHold : public QObject
{
public:
    InputHold(QWidget *window, std::atomic_bool &cancel, TypedKeys &typed)
        : m_window(window)
        , m_cancel(cancel)
        , m_typed(typed)
    {
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

    void setProgress(QProgressDialog *progress) { m_progress = progress; }

protected:
    bool eventFilter(QObject *to, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Closed or hidden by the program (not minimised): nobody waits for
        // the work any longer.
        if (type == QEvent::Hide && to == m_window && !event->spontaneous())
            m_cancel = true;
        if (!IsKey(type) && !IsPointing(type))
            return false;
        QWidget *top = TopLevelOf(to);
        const bool atProgress = m_progress && top == m_progress;
        if (!m_window || !top || (top != m_window && !atProgress))
            return false;
        if (atProgress && IsPointing(type))
            return false;
        return holdKey(to, event);
    }

private:
    // True for what goes no further now.
    bool holdKey(QObject *to, QEvent *event)
    {
        const QEvent::Type type = event->type();
        // No menu nor shortcut meanwhile: the key comes as a key press.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (type == QEvent::KeyRelease || IsPointing(type))
            return true;
        // A key is kept at the control it reaches next, not at its window.
        if (!to->isWidgetType())
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            m_cancel = true;
            if (m_progress)
                m_progress->cancel();
            return true;
        }
        auto *control = static_cast<QWidget *>(to);
        if (control->window() != m_window)
            control = m_window->focusWidget() ? m_window->focusWidget() : m_window.data();
        m_typed.Add(control, *event);
        return true;
    }

    QPointer<QWidget> m_window;
    std::atomic_bool &m_cancel;
    TypedKeys &m_typed;
    QPointer<QProgressDialog> m_progress;
};

// Shows the progress window and runs `loop` until the work is done.
void ShowProgress(QWidget *parent, const QString &label, std::atomic_bool &cancel, QEventLoop &loop,
                  InputHold &hold, const QThread &thread)
{
    // Its parent may go while it shows (the program ended), and take it.
    const QPointer<QProgressDialog> progress
        = new QProgressDialog(label, QProgressDialog::tr("Cancel"), 0, 0, parent);
    progress->setWindowTitle(QStringLiteral("Kestrum"));
    // The keyboard stays where the user was typing, which keeps the keys.
    progress->setAttribute(Qt::WA_ShowWithoutActivating);
    progress->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    progress->setMinimumDuration(0);
    QObject::connect(progress, &QProgressDialog::canceled, [&cancel] { cancel = true; });
    QObject::connect(progress, &QObject::destroyed, [&cancel] { cancel = true; });
    hold.setProgress(progress);
    progress->show();
    // The thread may have ended in between, its word already spent.
    if (!thread.isFinished())
        loop.exec();
    delete progress.data();
}

} // namespace

void TypedKeys::Add(QObject *to, const QEvent &key)
{
    m_keys.push_back({to, std::unique_ptr<QEvent>(key.clone())});
}

void TypedKeys::Replay()
{
    std::vector<Key> keys;
    keys.swap(m_keys);
    for (const Key &key : keys) {
        if (key.to)
            QCoreApplication::sendEvent(key.to, key.event.get());
    }
}

// The window that started the work, its menus and their actions, waits
// for it here; none of them may be deleted before it has returned.
void RunInBackground(QWidget *parent, const QString &label, std::atomic_bool &cancel, TypedKeys &typed,
                     const std::function<void()> &work)
{
    const std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    InputHold hold(parent->window(), cancel, typed);
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    thread->start();
    quiet.start(kQuietMilliseconds);
    loop.exec();
    if (!thread->isFinished() && !quiet.isActive() && !cancel)
        ShowProgress(parent, label, cancel, loop, hold, *thread);
    // Cancelled, or the program is ending, which ends every event loop: the
    // work stops at its next look at `cancel`.
    if (!thread->isFinished()) {
        cancel = true;
        loop.exec();
    }
    thread->wait();
}
