#include "app/kestrum.h"

#include "about/dieabout.h"
#include "app/commondialog.h"
#include "app/editablecombobox.h"
#include "app/fittedfont.h"
#include "app/richtextbox.h"
#include "app/showonce.h"
#include "app/twips.h"
#include "app/windowframe.h"
#include "dice/dicepanel.h"
#include "notes/notefile.h"
#include "notes/notelayout.h"
#include "sheets/kestrum2.h"
#include "sheets/kestrum3.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSessionManager>

namespace {

constexpr int kColumnStep = 840; // twips between the dice's columns

// How long a session that is ending waits for the close question: long
// enough to answer it, short enough that an unattended logout is not held
// up for ever (unanswered, the question keeps the notes and cancels it).
constexpr int kSessionAnswerMs = 60000;

const QStringList kSideCounts = {
    QStringLiteral("2"),  QStringLiteral("4"),  QStringLiteral("6"),  QStringLiteral("8"),
    QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("20"), QStringLiteral("100"),
};
const QStringList kInitialSides = {
    QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("20"),
};

// Controls are reached with the mouse only: Tab moves no focus between them.
template <class Control>
Control *Place(QWidget *parent, const char *name, const QRect &twips)
{
    auto *control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setFocusPolicy(Qt::ClickFocus);
    SetTwipsGeometry(control, twips);
    return control;
}

QLineEdit *ResultBox(QWidget *parent, const char *name, const QRect &twips)
{
    auto *box = Place<QLineEdit>(parent, name, twips);
    box->setReadOnly(true);
    return box;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &caption, const QRect &twips)
{
    auto *button = Place<QPushButton>(parent, name, twips);
    button->setText(caption);
    button->setAutoDefault(false);
    FitCaption(button);
    return button;
}

QString Numbered(const char *name, int column)
{
    return QLatin1String(name) + QString::number(column + 1);
}

// What a screen reader says of each control of dice column k (from 0). The
// side count's box and its text field share one name; the count is the
// box's value.
void NameColumn(int k, QLineEdit *result, QPushButton *roll, QComboBox *die)
{
    const int column = k + 1;
    result->setAccessibleName(QStringLiteral("Die %1 result").arg(column));
    roll->setAccessibleName(QStringLiteral("Roll die %1").arg(column));
    const QString sides = QStringLiteral("Die %1 sides").arg(column);
    die->setAccessibleName(sides);
    die->lineEdit()->setAccessibleName(sides);
}

QMenu *Menu(QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

template <class Handler>
void Command(QMenu *menu, const char *name, const QString &caption, Kestrum *window, Handler handler)
{
    menu->addAction(caption, window, handler)->setObjectName(QLatin1String(name));
}

} // namespace

// Counts a command that runs; the window closed while it ran is deleted once
// the last one has returned, from the event loop that started it.
class Kestrum::Running
{
public:
    explicit Running(Kestrum *window)
        : m_window(window)
    {
        ++m_window->running;
    }
    ~Running()
    {
        if (--m_window->running == 0 && m_window->deleteWhenIdle)
            m_window->deleteLater();
    }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    Kestrum *m_window;
};

Kestrum::Kestrum(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Kestrum"));
    setCentralWidget(new QWidget(this));
    createDice();
    createSum();
    createNotes();
    createMenus();
    ApplyFrame(this, {QStringLiteral("Kestrum"), QRect(1140, 1800, 4470, 6015), true, true},
               menuBar()->sizeHint().height());
    // What the user types from the start goes into the notes.
    notes->setFocus();
    connect(qApp, &QGuiApplication::commitDataRequest, this, &Kestrum::commitData);
}

void Kestrum::setCloseQuestion(CloseQuestion question)
{
    closeQuestion = std::move(question);
}

void Kestrum::setErrorReport(ErrorReport report)
{
    errorReport = std::move(report);
}

bool Kestrum::event(QEvent *event)
{
    // No control is a tab stop, so a window activated with none focused
    // would lose what the user types: the notes take it.
    if (event->type() == QEvent::WindowActivate && !focusWidget())
        notes->setFocus(Qt::ActiveWindowFocusReason);
    return QMainWindow::event(event);
}

// Title-bar button, File > exit and the window manager's close all end
// here: changed notes are not thrown away without the user's word.
void Kestrum::closeEvent(QCloseEvent *event)
{
    if (!settleNotes(0, NotesLeaving::Closing)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (running > 0 && testAttribute(Qt::WA_DeleteOnClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        deleteWhenIdle = true;
    }
}

bool Kestrum::notesAtRisk() const
{
    // An empty box saves nothing, so it has nothing to lose.
    return notes->IsChanged() && !notes->Text().isEmpty();
}

// True once the notes may be left: unchanged, saved, or the user chose not
// to save them. Nothing here marks the notes saved but a save: if they stay
// in the box after all (an open that fails), they are still changed.
bool Kestrum::settleNotes(int limitMs, NotesLeaving why)
{
    // Leave to close unasked is no leave to open a file over the notes.
    if ((why == NotesLeaving::Closing && leaveUnasked) || !notesAtRisk())
        return true;
    const bool leaveBefore = leaveUnasked;
    // The program may be told to end while the question, or the save dialog
    // after it, is open: it ends, and what the user answered, had they time
    // to, no longer matters.
    const auto endedMeanwhile = [this, leaveBefore] { return leaveUnasked && !leaveBefore; };
    const QMessageBox::StandardButton answer
        = closeQuestion ? closeQuestion(limitMs) : AskSaveBeforeClosing(this, limitMs, why);
    if (endedMeanwhile())
        return true;
    if (answer == QMessageBox::Save)
        return saveNotes() || endedMeanwhile();
    return answer == QMessageBox::Discard;
}

bool Kestrum::commitNotes(bool mayAsk)
{
    const Running command(this);
    if (mayAsk && !settleNotes(kSessionAnswerMs, NotesLeaving::Closing))
        return false;
    leaveUnasked = true;
    return true;
}

void Kestrum::endUnasked()
{
    leaveUnasked = true;
    close();
}

// The session manager waits for the answer, so interaction is asked for
// only when there is something to ask.
void Kestrum::commitData(QSessionManager &manager)
{
    if (!notesAtRisk())
        return;
    const bool mayAsk = manager.allowsInteraction();
    if (!commitNotes(mayAsk))
        manager.cancel();
    if (mayAsk)
        manager.release();
}

void Kestrum::createDice()
{
    QWidget *client = centralWidget();
    QPalette onBlack = palette();
    onBlack.setColor(QPalette::Base, Qt::black);
    onBlack.setColor(QPalette::Text, Qt::white);

    for (int k = 0; k < 5; ++k) {
        const int left = 120 + kColumnStep * k;
        result[k] = ResultBox(client, Numbered("result", k).toLatin1(), QRect(left + 120, 120, 615, 285));
        result[k]->setPalette(onBlack);
        roll[k] = Button(client, Numbered("roll", k).toLatin1(), QStringLiteral("Roll"),
                         QRect(left, 480, 855, 375));

        die[k] = Place<EditableComboBox>(client, Numbered("die", k).toLatin1(), QRect(left, 840, 855, 315));
        die[k]->addItems(kSideCounts);
        die[k]->setCurrentText(kInitialSides[k]);
        NameColumn(k, result[k], roll[k], die[k]);
    }
    connect(roll[0], &QPushButton::clicked, this, &Kestrum::roll1Click);
    connect(roll[1], &QPushButton::clicked, this, &Kestrum::roll2Click);
    connect(roll[2], &QPushButton::clicked, this, &Kestrum::roll3Click);
    connect(roll[3], &QPushButton::clicked, this, &Kestrum::roll4Click);
    connect(roll[4], &QPushButton::clicked, this, &Kestrum::roll5Click);
}

void Kestrum::createSum()
{
    QWidget *client = centralWidget();
    sumall = Button(client, "sumall", QStringLiteral("Sum"), QRect(960, 1320, 735, 255));
    resultsum = ResultBox(client, "resultsum", QRect(1800, 1320, 855, 285));
    clearall = Button(client, "clearall", QStringLiteral("Clear All"), QRect(2760, 1320, 735, 255));
    sumall->setAccessibleName(QStringLiteral("Sum"));
    resultsum->setAccessibleName(QStringLiteral("Total"));
    clearall->setAccessibleName(QStringLiteral("Clear all"));
    connect(sumall, &QPushButton::clicked, this, &Kestrum::sumallClick);
    connect(clearall, &QPushButton::clicked, this, &Kestrum::clearallClick);
}

void Kestrum::createNotes()
{
    notes = Place<RichTextBox>(centralWidget(), "notes",
                               QRect(120, 1680, kNotesBoxWidthTwips, kNotesBoxHeightTwips));
    notes->setAccessibleName(QStringLiteral("Notes"));
    // Leave to close unasked was given for the notes as they were then.
    connect(notes, &QTextEdit::textChanged, this, [this] { leaveUnasked = false; });
    dialog1 = new CommonDialog(this);
    dialog1->setObjectName(QStringLiteral("dialog1"));
    dialog1->setFilter(QStringLiteral("Note File(*.kst)|*.kst"));
}

void Kestrum::createMenus()
{
    QMenu *file = Menu(menuBar(), "file", QStringLiteral("&File"));
    Command(file, "loadnote", QStringLiteral("&open"), this, &Kestrum::loadnoteClick);
    Command(file, "savenote", QStringLiteral("&save"), this, &Kestrum::savenoteClick);
    Command(file, "exit", QStringLiteral("&exit"), this, &Kestrum::exitClick);

    QMenu *rollcha = Menu(menuBar(), "rollcha", QStringLiteral("&Roll"));
    Command(rollcha, "DD", QStringLiteral("Dungeons && Dragons"), this, &Kestrum::DDClick);
    Command(rollcha, "zarnith", QStringLiteral("Zarnith"), this, &Kestrum::zarnithClick);

    QMenu *help = Menu(menuBar(), "help", QStringLiteral("&Help"));
    Command(help, "about", QStringLiteral("About"), this, &Kestrum::aboutClick);
}

void Kestrum::rollDie(int column)
{
    const std::optional<QString> text = RollText(die[column]->currentText());
    if (text) {
        result[column]->setText(*text);
    } else {
        result[column]->clear();
        QApplication::beep();
    }
}

void Kestrum::roll1Click()
{
    rollDie(0);
}

void Kestrum::roll2Click()
{
    rollDie(1);
}

void Kestrum::roll3Click()
{
    rollDie(2);
}

void Kestrum::roll4Click()
{
    rollDie(3);
}

void Kestrum::roll5Click()
{
    rollDie(4);
}

void Kestrum::sumallClick()
{
    QStringList texts;
    for (const QLineEdit *box : result)
        texts << box->text();
    resultsum->setText(SumText(texts));
}

void Kestrum::clearallClick()
{
    for (QLineEdit *box : result)
        box->clear();
    resultsum->clear();
}

// What the file replaces is not thrown away without the user's word either.
void Kestrum::loadnoteClick()
{
    const Running command(this);
    // The program may have been ended while the question was open.
    if (!settleNotes(0, NotesLeaving::Opening) || !isVisible() || !dialog1->ShowOpen())
        return;
    const QString name = dialog1->FileName();
    const FileResult loaded = notes->LoadFile(name, NoteFileType::RichText);
    // The program may have been ended while the file was read.
    if (isVisible() && !loaded.ok && !loaded.cancelled)
        showFileError(tr("The notes could not be opened from %1."), name, loaded.reason);
}

void Kestrum::savenoteClick()
{
    const Running command(this);
    saveNotes();
}

// True when the notes are on disk (or empty, which saves nothing); false
// when the user cancelled or the save failed, which has been reported.
bool Kestrum::saveNotes()
{
    if (!dialog1->ShowSave())
        return false;
    const QString name = dialog1->FileName();
    const QString text = notes->Text();
    // Plain notes over a formatted document would lose its formatting and
    // pictures: that takes the user's word. A note file is replaced freely.
    if (!text.isEmpty() && HoldsRtf(name) && !dialog1->ConfirmReplaceFormatted(name))
        return false;
    const FileResult saved = SaveNotes(name, text);
    if (!saved.ok) {
        showFileError(tr("The notes could not be saved to %1."), name, saved.reason);
        return false;
    }
    notes->MarkUnchanged();
    return true;
}

// A file that cannot be read or written is reported; the notes stay as they
// were, so nothing is lost and the user can try another name.
void Kestrum::showFileError(const QString &what, const QString &name, const QString &reason)
{
    const QString text = what.arg(QDir::toNativeSeparators(name));
    if (errorReport) {
        errorReport(text, reason);
        return;
    }
    QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("fileerror"));
    box.setInformativeText(reason);
    box.exec();
}

void Kestrum::exitClick()
{
    close();
}

void Kestrum::DDClick()
{
    ShowOnce(ddSheet);
}

void Kestrum::zarnithClick()
{
    ShowOnce(zarnithSheet);
}

void Kestrum::aboutClick()
{
    ShowOnce(aboutWindow);
}
