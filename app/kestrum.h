#pragma once

#include "app/closequestion.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <array>
#include <functional>

class CommonDialog;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSessionManager;
class RichTextBox;
class Kestrum2;
class Kestrum3;
class dieabout;

// The main window: five dice with their sum, the notes box and the menus.
class Kestrum : public QMainWindow
{
    Q_OBJECT
public:
    explicit Kestrum(QWidget *parent = nullptr);

    // Asked before the window closes, or a file is opened, with changed
    // notes; answers Save, Discard or Cancel, and counts as Cancel once
    // `limitMs` (0: no limit) has passed unanswered. Tests put their own in
    // place of the real one.
    using CloseQuestion = std::function<QMessageBox::StandardButton(int limitMs)>;
    void setCloseQuestion(CloseQuestion question);

    // Tells the user that a file could not be read or written. Tests put
    // their own in place of the real message box.
    using ErrorReport = std::function<void(const QString &text, const QString &reason)>;
    void setErrorReport(ErrorReport report);

    // The desktop session is ending. With leave to ask, changed notes get
    // the close question; false when the user keeps them open, and the
    // session should be cancelled. Without leave, nothing is asked and the
    // window will close as it always has.
    bool commitNotes(bool mayAsk);

    // The program is being ended (SIGTERM): the window closes without the
    // close question, also when the question is open, and leaves the notes
    // as they are, changed or not.
    void endUnasked();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void roll1Click();
    void roll2Click();
    void roll3Click();
    void roll4Click();
    void roll5Click();
    void sumallClick();
    void clearallClick();

    void loadnoteClick();
    void savenoteClick();
    void exitClick();
    void DDClick();
    void zarnithClick();
    void aboutClick();

private:
    void createDice();
    void createSum();
    void createNotes();
    void showFileError(const QString &what, const QString &name, const QString &reason);
    void createMenus();
    void rollDie(int column);
    bool saveNotes();
    bool notesAtRisk() const;
    bool settleNotes(int limitMs, NotesLeaving why);
    void commitData(QSessionManager &manager);

    std::array<QLineEdit *, 5> result {};
    std::array<QPushButton *, 5> roll {};
    std::array<QComboBox *, 5> die {};
    QPushButton *sumall = nullptr;
    QLineEdit *resultsum = nullptr;
    QPushButton *clearall = nullptr;
    RichTextBox *notes = nullptr;

    // The secondary windows, each open at most once; empty when closed.
    QPointer<Kestrum2> ddSheet;
    QPointer<Kestrum3> zarnithSheet;
    QPointer<dieabout> aboutWindow;
    CommonDialog *dialog1 = nullptr;
    CloseQuestion closeQuestion;
    // The session or the system may end the window without a question; the
    // notes themselves stay as they are. Void once they change again.
    bool leaveUnasked = false;
    ErrorReport errorReport;
    // A command that waits in an event loop of its own (a question, a
    // dialog, a file being read) holds the window's deletion off: closed
    // meanwhile (the program ended), the window would be deleted inside that
    // loop, its menu and the menu's action with it, still on the stack.
    class Running;
    int running = 0;
    bool deleteWhenIdle = false;
};
