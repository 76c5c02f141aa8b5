#include "app/closequestion.h"
#include "app/terminate.h"
#include "testfiles.h"
#include "tests/mainwindowfixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <optional>

// Closing the main window never loses typed notes without the user's word.
class tst_Closing : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void asksOnlyWhenTheNotesChanged_data();
    void asksOnlyWhenTheNotesChanged();
    void answers_data();
    void answers();
    void sessionEnd_data();
    void sessionEnd();
    void openingAsksFirst_data();
    void openingAsksFirst();
    void openingAsksAfterASessionEndThatDidNotEnd();
    void terminateWithTheQuestionOpen();
    void endingWhileAFileOpens_data();
    void endingWhileAFileOpens();
    void realQuestion_data();
    void realQuestion();
    void unansweredQuestionCountsAsCancel();

private:
    void type(const QString &text) { QTest::keyClicks(notes, text); }
    // The file dialog answers `name`, or is cancelled when it is empty.
    void pick(const QString &name)
    {
        dialog->setPicker([name](CommonDialog::Mode, const QString &) {
            return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
        });
    }
    // The close question answers `answer`, counting how often it was asked.
    void answerWith(QMessageBox::StandardButton answer)
    {
        window->setCloseQuestion([this, answer](int limitMs) {
            ++asked;
            lastLimitMs = limitMs;
            return answer;
        });
    }
    QStringList files() const { return QDir(dir->path()).entryList(QDir::Files); }

    int asked = 0;
    int lastLimitMs = -1;
};

void tst_Closing::init()
{
    QVERIFY(openWindow());
    asked = 0;
    lastLimitMs = -1;
}

void tst_Closing::cleanup()
{
    closeWindow();
}

void tst_Closing::asksOnlyWhenTheNotesChanged_data()
{
    QTest::addColumn<QString>("opened"); // a note file opened first, if any
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved"); // saved after typing
    QTest::addColumn<bool>("asks");

    QTest::newRow("a box never typed in") << QString() << QString() << false << false;
    QTest::newRow("typed notes") << QString() << QStringLiteral("Orc") << false << true;
    QTest::newRow("typed notes, saved") << QString() << QStringLiteral("Orc") << true << false;
    QTest::newRow("opened notes, untouched") << QStringLiteral("Brin 12\r\n") << QString() << false << false;
    QTest::newRow("opened notes, typed in")
        << QStringLiteral("Brin 12\r\n") << QStringLiteral("x") << false << true;
    QTest::newRow("typed, then deleted to an empty box, which saves nothing")
        << QString() << QStringLiteral("ab\b\b") << false << false;
}

void tst_Closing::asksOnlyWhenTheNotesChanged()
{
    QFETCH(QString, opened);
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    QFETCH(bool, asks);
    if (!opened.isEmpty()) {
        QVERIFY(WriteAll(path(QStringLiteral("opened.kst")), opened.toUtf8()));
        QVERIFY(notes->LoadFile(path(QStringLiteral("opened.kst"))).ok);
    }
    for (const QChar c : typed) {
        if (c == u'\b')
            QTest::keyClick(notes, Qt::Key_Backspace);
        else
            type(c);
    }
    if (saved) {
        pick(path(QStringLiteral("saved.kst")));
        window->findChild<QAction *>(QStringLiteral("savenote"))->trigger();
    }
    answerWith(QMessageBox::Cancel);

    QCOMPARE(window->close(), !asks);
    QCOMPARE(asked, asks ? 1 : 0);
}

void tst_Closing::answers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("picked"); // what the save dialog answers: a name, or empty for cancel
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<int>("errorsShown");

    const QStringList none;
    QTest::newRow("Save writes the notes, then closes")
        << int(QMessageBox::Save) << QStringLiteral("notes.kst") << true << QStringList {"notes.kst"} << 0;
    QTest::newRow("Save whose dialog is cancelled keeps the window")
        << int(QMessageBox::Save) << QString() << false << none << 0;
    QTest::newRow("Save that fails is reported and keeps the window")
        << int(QMessageBox::Save) << QStringLiteral("notes.kst/under") << false << QStringList {"notes.kst"}
        << 1;
    QTest::newRow("Don't save closes and writes nothing")
        << int(QMessageBox::Discard) << QStringLiteral("notes.kst") << true << none << 0;
    QTest::newRow("Cancel keeps the window and writes nothing")
        << int(QMessageBox::Cancel) << QStringLiteral("notes.kst") << false << none << 0;
}

void tst_Closing::answers()
{
    QFETCH(int, answer);
    QFETCH(QString, picked);
    QFETCH(bool, closes);
    QFETCH(QStringList, written);
    QFETCH(int, errorsShown);
    if (picked.contains(u'/')) // a regular file where the save needs a folder
        QVERIFY(WriteAll(path(picked.section(u'/', 0, 0)), "in the way\r\n"));
    type(QStringLiteral("Brin 12"));
    pick(picked.isEmpty() ? QString() : path(picked));
    answerWith(QMessageBox::StandardButton(answer));

    // File > exit goes the way of the close box.
    window->findChild<QAction *>(QStringLiteral("exit"))->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(window->isVisible(), !closes);
    QCOMPARE(files(), written);
    QCOMPARE(errors.size(), errorsShown);
    if (answer == QMessageBox::Save && closes)
        QCOMPARE(ReadAll(path(picked)), QByteArray("Brin 12\r\n"));
    if (!closes) {
        QCOMPARE(notes->Text(), QStringLiteral("Brin 12"));
        // Still changed: closing again asks again.
        QVERIFY(!window->close());
        QCOMPARE(asked, 2);
    }
}

void tst_Closing::sessionEnd_data()
{
    QTest::addColumn<bool>("mayAsk");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("goesOn"); // the session may end
    QTest::addColumn<int>("asks");

    QTest::newRow("without leave to ask, nothing is asked") << false << int(QMessageBox::Cancel) << true << 0;
    QTest::newRow("with leave, Cancel stops the session") << true << int(QMessageBox::Cancel) << false << 1;
    QTest::newRow("with leave, Don't save lets it end") << true << int(QMessageBox::Discard) << true << 1;
}

// The session's own closing of the window afterwards asks nothing more once
// the session may end.
void tst_Closing::sessionEnd()
{
    QFETCH(bool, mayAsk);
    QFETCH(int, answer);
    QFETCH(bool, goesOn);
    QFETCH(int, asks);
    type(QStringLiteral("Brin 12"));
    answerWith(QMessageBox::StandardButton(answer));

    QCOMPARE(window->commitNotes(mayAsk), goesOn);
    QCOMPARE(asked, asks);
    if (asks)
        QVERIFY2(lastLimitMs > 0, "a session waits a bounded time for the answer");
    QCOMPARE(window->close(), goesOn);
    QCOMPARE(asked, goesOn ? asks : asks + 1);
    QCOMPARE(files(), QStringList());
}

void tst_Closing::openingAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("savedTo"); // the save dialog's answer: a name, or empty for cancel
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<int>("errorsShown");

    const QStringList opened {"opened.kst"};
    QTest::newRow("Save writes the notes, then opens")
        << int(QMessageBox::Save) << QStringLiteral("typed.kst") << true
        << QStringList {"opened.kst", "typed.kst"} << 0;
    QTest::newRow("Save whose dialog is cancelled opens nothing")
        << int(QMessageBox::Save) << QString() << false << opened << 0;
    QTest::newRow("Save that fails is reported and opens nothing")
        << int(QMessageBox::Save) << QStringLiteral("typed.kst/under") << false
        << QStringList {"opened.kst", "typed.kst"} << 1;
    QTest::newRow("Don't save opens the file")
        << int(QMessageBox::Discard) << QString() << true << opened << 0;
    QTest::newRow("Cancel keeps the notes") << int(QMessageBox::Cancel) << QString() << false << opened << 0;
}

// File > open would replace typed notes: it asks as closing does, before
// the open dialog shows.
void tst_Closing::openingAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QString, savedTo);
    QFETCH(bool, opens);
    QFETCH(QStringList, written);
    QFETCH(int, errorsShown);
    if (savedTo.contains(u'/')) // a regular file where the save needs a folder
        QVERIFY(WriteAll(path(savedTo.section(u'/', 0, 0)), "in the way\r\n"));
    QVERIFY(WriteAll(path(QStringLiteral("opened.kst")), "Brin 12\r\n"));
    const QString typed = QStringLiteral("UNSAVED: the dragon is at the bridge");
    type(typed);
    int openDialogs = 0;
    dialog->setPicker([&](CommonDialog::Mode mode, const QString &) -> std::optional<QString> {
        if (mode == CommonDialog::Mode::Open) {
            ++openDialogs;
            return path(QStringLiteral("opened.kst"));
        }
        if (savedTo.isEmpty())
            return std::nullopt;
        return path(savedTo);
    });
    answerWith(QMessageBox::StandardButton(answer));

    window->findChild<QAction *>(QStringLiteral("loadnote"))->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(openDialogs, opens ? 1 : 0);
    QCOMPARE(notes->Text(), opens ? QStringLiteral("Brin 12") : typed);
    QCOMPARE(notes->IsChanged(), !opens);
    QCOMPARE(files(), written);
    QCOMPARE(errors.size(), errorsShown);
    if (answer == QMessageBox::Save && opens)
        QCOMPARE(ReadAll(path(savedTo)), typed.toUtf8() + "\r\n");
}

// A session end without leave to ask lets the window close unasked; if the
// session goes on after all, opening a file over the notes still asks.
void tst_Closing::openingAsksAfterASessionEndThatDidNotEnd()
{
    type(QStringLiteral("Brin 12"));
    QVERIFY(window->commitNotes(false));
    pick(path(QStringLiteral("other.kst")));
    answerWith(QMessageBox::Cancel);
    window->findChild<QAction *>(QStringLiteral("loadnote"))->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(notes->Text(), QStringLiteral("Brin 12"));
    QVERIFY(notes->IsChanged());
}

// SIGTERM ends the program even while the close question waits, and marks
// nothing saved on the way: the question counts as Cancel after ten
// seconds if the signal is not handled, and the window then stays.
void tst_Closing::terminateWithTheQuestionOpen()
{
    EndOnTerminate();
    type(QStringLiteral("Brin 12"));
    bool changedAfterQuestion = false;
    window->setCloseQuestion([&](int) {
        ++asked;
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        const QMessageBox::StandardButton answer = AskSaveBeforeClosing(window, 10000);
        changedAfterQuestion = notes->IsChanged();
        return answer;
    });

    QVERIFY2(window->close(), "the window closes on SIGTERM");
    QCOMPARE(asked, 1);
    QVERIFY2(changedAfterQuestion, "the notes are still marked changed");
    QCOMPARE(files(), QStringList());
}

void tst_Closing::endingWhileAFileOpens_data()
{
    QTest::addColumn<int>("signal"); // 0: the window is closed instead
    QTest::addColumn<QByteArray>("command"); // what closes it: File > exit, or the close box
    QTest::addColumn<bool>("late"); // once the progress window shows

    QTest::newRow("SIGTERM at once") << SIGTERM << QByteArray() << false;
    QTest::newRow("SIGTERM with the progress window") << SIGTERM << QByteArray() << true;
    QTest::newRow("SIGINT") << SIGINT << QByteArray() << true;
    QTest::newRow("SIGHUP") << SIGHUP << QByteArray() << false;
    QTest::newRow("the close box") << 0 << QByteArray() << true;
    QTest::newRow("File > exit") << 0 << QByteArray("exit") << false;
}

// Ended while File > open reads a long file, the program ends through its
// own event loop, and the window is deleted only once File > open has
// returned: deleted under it, the window would take the menu and its
// action, still on the stack, with it.
void tst_Closing::endingWhileAFileOpens()
{
    QFETCH(int, signal);
    QFETCH(QByteArray, command);
    QFETCH(bool, late);
    EndOnTerminate();
    QVERIFY(
        WriteAll(path(QStringLiteral("long.rtf")),
                 "{\\rtf1 " + QByteArray("\\pard {\\b Brin} keeps watch.\\par\n").repeated(300'000) + "}"));
    pick(path(QStringLiteral("long.rtf")));
    QObject timers;
    bool opening = false;
    bool openReturned = false;
    bool deletedWhileOpening = false;
    connect(window, &QObject::destroyed, &timers, [&] { deletedWhileOpening = opening && !openReturned; });
    QTimer::singleShot(0, &timers, [&] {
        opening = true;
        window->findChild<QAction *>(QStringLiteral("loadnote"))->trigger();
        openReturned = true;
    });
    const auto end = [&] {
        if (signal)
            std::raise(signal);
        else if (command.isEmpty())
            window->close();
        else
            window->findChild<QAction *>(QLatin1String(command))->trigger();
    };
    bool ended = false;
    QTimer look;
    connect(&look, &QTimer::timeout, &timers, [&] {
        if (!ended && opening && window && (!late || window->findChild<QProgressDialog *>())) {
            ended = true;
            end();
        }
    });
    look.start(late ? 20 : 100);
    // Past the limit the loop is ended, and the checks below say what failed.
    QTimer::singleShot(60000, &timers, [] { QCoreApplication::exit(1); });

    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(ended);
    QVERIFY2(openReturned, "File > open returned");
    QVERIFY2(!deletedWhileOpening, "the window outlived File > open");
    QVERIFY2(window.isNull(), "the window was deleted once closed");
}

void tst_Closing::realQuestion_data()
{
    QTest::addColumn<int>("why");
    QTest::addColumn<QString>("text");
    QTest::newRow("closing") << int(NotesLeaving::Closing)
                             << QStringLiteral("Save the notes before closing?");
    QTest::newRow("opening") << int(NotesLeaving::Opening)
                             << QStringLiteral("Save the notes before opening another file?");
}

void tst_Closing::realQuestion()
{
    QFETCH(int, why);
    QFETCH(QString, text);
    const std::unique_ptr<QMessageBox> box = SaveBeforeClosingBox(window, NotesLeaving(why));
    QCOMPARE(box->text(), text);
    QCOMPARE(box->buttons().size(), 3);
    QCOMPARE(box->button(QMessageBox::Save)->text().remove(u'&'), QStringLiteral("Save"));
    QCOMPARE(box->button(QMessageBox::Discard)->text().remove(u'&'), QStringLiteral("Don't save"));
    QCOMPARE(box->button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancel"));
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Save));
    QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));
}

// Nobody at the desk: the question gives up after its limit and keeps the
// notes.
void tst_Closing::unansweredQuestionCountsAsCancel()
{
    QCOMPARE(AskSaveBeforeClosing(window, 50), QMessageBox::Cancel);
}

QTEST_MAIN(tst_Closing)
#include "tst_closing.moc"
