/*
 * Drives a main window's notes field the way a user does, by typing, triggering the load and save
 * actions and answering dialogs, then compares the notes, the files on disk and the reported
 * errors with what is expected. Most file names come from a scripted picker instead of a dialog;
 * where a real modal dialog opens, a timer-driven handler answers it from inside the dialog's own
 * event loop. The window is opened before and closed after each test and each data row. The later
 * tests look at which document layout class is in use and at where text and cursor end up on
 * screen.
 */
#include "testfiles.h"
#include "tests/mainwindowfixture.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Waits, from inside whatever event loop runs, for a modal dialog of type T
// and hands it to `act`, which must close it. A dialog still open some
// seconds after `act` answered it is rejected, so that the test goes on and
// fails with `stuck` naming it, instead of waiting for ever in exec().
// `seen` counts the dialogs handled.
template <class T>
class ModalHandler
{
public:
    // Must be constructed before the call that opens the dialog, because exec() does not return
    // until the dialog closes and only the running timer gets a turn meanwhile. The connection
    // holds `this`; it ends with the timer, which is a member, so no poll outlives the handler.
    explicit ModalHandler(std::function<void(T *)> act)
        : act(std::move(act))
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }
    int seen = 0;
    // Stays empty as long as every dialog closes in time. Tests check it straight after the
    // action, so that a hung dialog is named as the cause before other comparisons fail.
    QString stuck;

private:
    // Has to stay above the 5000 ms that the `act` callbacks below may spend waiting, since that
    // time counts too.
    static constexpr int kCloseLimitMs = 10000;

    void poll()
    {
        // A modal widget of another type casts to null and is left alone, just like no modal
        // widget at all.
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!window)
            return;
        // The dialog is remembered and the clock started before `act` runs, so a later poll that
        // still finds it open measures the time instead of answering it twice. A second dialog
        // differs from the remembered one and gets its own call and its own clock.
        if (window != answered) {
            answered = window;
            sinceAnswer.start();
            ++seen;
            act(window);
        } else if (sinceAnswer.elapsed() > kCloseLimitMs) {
            stuck = QStringLiteral("%1 \"%2\" was still open %3 ms after it was answered")
                        .arg(QLatin1String(T::staticMetaObject.className()), window->windowTitle())
                        .arg(kCloseLimitMs);
            window->reject();
        }
    }
    std::function<void(T *)> act;
    QTimer timer;
    // A QPointer becomes null when the dialog is destroyed, so a new dialog that happens to get
    // the same address still counts as new.
    QPointer<T> answered;
    QElapsedTimer sinceAnswer;
};

// Everything under a folder, so a test can show what was left there.
QStringList Contents(const QString &folder)
{
    QStringList found;
    // Hidden entries are included because settings may be kept in dot files. The iteration order
    // is unspecified, so sort the result before comparing it with anything but an empty list. A
    // folder that does not exist also gives an empty list.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

// QObject has to be the first base class for moc. Qt Test runs the private slots as tests, except
// init() and cleanup(), which surround each run, and the slots ending in _data, which supply the
// rows for the slot of the same name.
class tst_Notes : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openReplacesTheNotes();
    void openRtfBringsItsFormatting();
    void saveWritesTheNotes();
    void emptyNotesSaveNothing();
    void cancelChangesNothing();
    void savingOverFormattedFileAsksFirst_data();
    void savingOverFormattedFileAsksFirst();
    void replaceQuestionDefaultsToKeeping();
    void nameCarriesOverBetweenOpenAndSave();
    void fileErrorIsReportedAndNotesStay_data();
    void fileErrorIsReportedAndNotesStay();
    void realDialogShowsTheNoteFilterAndKeepsNoHistory();
    void typedPatternListsOtherFiles_data();
    void typedPatternListsOtherFiles();
    void notesWithoutFormattingAreLaidOutAsPlainText_data();
    void notesWithoutFormattingAreLaidOutAsPlainText();
    void formattingPastedOrDroppedIntoPlainNotesShows_data();
    void formattingPastedOrDroppedIntoPlainNotesShows();
    void longPlainNotesStayWhereTheyAreSeen();

private:
    // Compares by class name, so no layout header is needed; renaming a layout class means
    // changing the expected strings in the tests.
    QByteArray layoutName() const { return notes->document()->documentLayout()->metaObject()->className(); }
    // Goes through the load action like a user's open, so decoding and the choice of layout take
    // their normal path. It replaces the picker set by an earlier answerWith() and adds an entry
    // to `asked`.
    void open(const QByteArray &bytes)
    {
        QVERIFY(WriteAll(path(QStringLiteral("opened")), bytes));
        answerWith({path(QStringLiteral("opened"))});
        trigger("loadnote");
    }
    // Runs the action synchronously: when this returns, loading or saving is over, including any
    // dialog. The name must be the object name of an action below the window.
    void trigger(const char *action) { window->findChild<QAction *>(QLatin1String(action))->trigger(); }
    // The dialog answers with `answers` in turn, recording how it was asked.
    void answerWith(const QList<std::optional<QString>> &answers);
    // One entry per picker call, in order: the mode and the path the dialog was to start from. The
    // test object lives through all tests, so init() empties it.
    QList<std::pair<CommonDialog::Mode, QString>> asked;
};

void tst_Notes::init()
{
    QVERIFY(openWindow());
    asked.clear();
    // Opening over typed notes asks first; these tests let them go.
    window->setCloseQuestion([](int) { return QMessageBox::Discard; });
}

void tst_Notes::cleanup()
{
    closeWindow();
}

void tst_Notes::answerWith(const QList<std::optional<QString>> &answers)
{
    // The lambda is mutable because `next` is its own counter. Once the answers run out it returns
    // nullopt, which stands for a cancelled dialog, so an unexpected extra question is still
    // recorded but picks no file.
    dialog->setPicker([this, answers, next = 0](CommonDialog::Mode mode, const QString &start) mutable {
        asked.append({mode, start});
        return next < answers.size() ? answers[next++] : std::nullopt;
    });
}

void tst_Notes::openReplacesTheNotes()
{
    QTest::keyClicks(notes, QStringLiteral("typed before"));
    // With nothing selected this sets the format for text typed next. Opening must drop it too, or
    // the loaded text would turn bold.
    notes->setFontWeight(QFont::Bold);
    QVERIFY(WriteAll(path(QStringLiteral("party.kst")), "Brin 12\r\nOrc \xF0\x9F\x90\x89\r\n"));
    answerWith({path(QStringLiteral("party.kst"))});

    trigger("loadnote");
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].first, CommonDialog::Mode::Open);
    // The four bytes are the UTF-8 form of U+1F409. Text() joins lines with CR LF and gives none
    // after the last line, so the file's final line end does not show up here.
    QCOMPARE(notes->Text(), QStringLiteral("Brin 12\r\nOrc \U0001F409"));
    QVERIFY(!QTextCursor(notes->document()).charFormat().font().bold());
    QCOMPARE(dialog->FileName(), path(QStringLiteral("party.kst")));
}

void tst_Notes::openRtfBringsItsFormatting()
{
    QTest::keyClicks(notes, QStringLiteral("typed before"));
    const QString name = path(QStringLiteral("rich.rtf"));
    QVERIFY(WriteAll(name, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b bold\\b0\\par caf\\'e9}"));
    answerWith({name});

    trigger("loadnote");
    QCOMPARE(notes->Text(), QStringLiteral("Hello bold\r\ncaf\u00E9"));
    QTextCursor cursor(notes->document());
    // charFormat() describes the character before the cursor: position 2 looks at the "e" of
    // "Hello", position 8 at the "o" of "bold".
    cursor.setPosition(2);
    QVERIFY(!cursor.charFormat().font().bold());
    cursor.setPosition(8); // inside "bold"
    QVERIFY(cursor.charFormat().font().bold());
}

void tst_Notes::saveWritesTheNotes()
{
    QTest::keyClicks(notes, QStringLiteral("Orcs"));
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, QStringLiteral("Gold"));
    answerWith({path(QStringLiteral("saved.kst"))});

    trigger("savenote");
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].first, CommonDialog::Mode::Save);
    // Saving ends every line with CR LF, the last one included, while Text() leaves the last one
    // out.
    QCOMPARE(ReadAll(path(QStringLiteral("saved.kst"))), QByteArray("Orcs\r\nGold\r\n"));
    QCOMPARE(notes->Text(), QStringLiteral("Orcs\r\nGold"));
}

void tst_Notes::emptyNotesSaveNothing()
{
    const QString existing = path(QStringLiteral("existing.kst"));
    QVERIFY(WriteAll(existing, "kept\r\n"));
    // One answer for each save: the first names a file that does not exist and must not be
    // created, the second a file whose content must survive. Both saves still ask for a name and
    // report no error.
    answerWith({path(QStringLiteral("new.kst")), existing});

    trigger("savenote");
    trigger("savenote");
    QCOMPARE(asked.size(), 2);
    QVERIFY(!QFile::exists(path(QStringLiteral("new.kst"))));
    QCOMPARE(ReadAll(existing), QByteArray("kept\r\n"));
    QCOMPARE(errors, QStringList());
}

void tst_Notes::cancelChangesNothing()
{
    const QString chosen = path(QStringLiteral("chosen.kst"));
    QVERIFY(WriteAll(chosen, "in the file\r\n"));
    // Gives the dialog a remembered name beforehand, so the test can show that cancelling does not
    // clear or change it.
    dialog->setFileName(chosen);
    QTest::keyClicks(notes, QStringLiteral("my notes"));
    answerWith({std::nullopt, std::nullopt});

    trigger("loadnote");
    trigger("savenote");
    QCOMPARE(asked.size(), 2);
    QCOMPARE(notes->Text(), QStringLiteral("my notes"));
    QCOMPARE(ReadAll(chosen), QByteArray("in the file\r\n"));
    QCOMPARE(dialog->FileName(), chosen);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList {QStringLiteral("chosen.kst")});
    QCOMPARE(errors, QStringList());
    // Both answers are used up by now, so the picker returns nullopt again and ShowOpen() has to
    // report the cancel as false.
    QVERIFY(!dialog->ShowOpen());
}

void tst_Notes::savingOverFormattedFileAsksFirst_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<bool>("replace");
    // Separate from `replace` because the last row never gets to the question: there `replace` is
    // false and the file is overwritten all the same.
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QByteArray>("after");
    const QByteArray rtf = "{\\rtf1\\ansi {\\b formatted}\\par}";
    QTest::newRow("formatted, the user keeps it") << rtf << false << true << rtf;
    QTest::newRow("formatted, the user replaces it") << rtf << true << true << QByteArray("plain\r\n");
    QTest::newRow("a note file is replaced without a question")
        << QByteArray("old note\r\n") << false << false << QByteArray("plain\r\n");
}

void tst_Notes::savingOverFormattedFileAsksFirst()
{
    QFETCH(QByteArray, old);
    QFETCH(bool, replace);
    QFETCH(bool, asks);
    QFETCH(QByteArray, after);
    // Every row uses the same .rtf name, so the row holding a plain note shows that the file's
    // content decides about the question, not its extension.
    const QString name = path(QStringLiteral("report.rtf"));
    QVERIFY(WriteAll(name, old));
    QTest::keyClicks(notes, QStringLiteral("plain"));
    QStringList questions;
    // The callback refers to locals of this test, so it is only valid until the test returns.
    dialog->setQuestion([&](const QString &about) {
        questions << about;
        return replace;
    });
    answerWith({name});

    trigger("savenote");
    QCOMPARE(questions, asks ? QStringList {name} : QStringList());
    QCOMPARE(ReadAll(name), after);
    QCOMPARE(notes->Text(), QStringLiteral("plain"));
}

void tst_Notes::replaceQuestionDefaultsToKeeping()
{
    // Return at the real question takes its default answer.
    ModalHandler<QMessageBox> question([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); });
    QVERIFY(!dialog->ConfirmReplaceFormatted(path(QStringLiteral("report.rtf"))));
    QCOMPARE(question.seen, 1);
}

void tst_Notes::nameCarriesOverBetweenOpenAndSave()
{
    const QString first = path(QStringLiteral("first.kst"));
    QVERIFY(WriteAll(first, "from the file\r\n"));
    answerWith({first, first});

    trigger("loadnote");
    // After loading, the cursor is at the start of the notes, so "more " ends up in front of the
    // loaded text in the saved file.
    QTest::keyClicks(notes, QStringLiteral("more "));
    trigger("savenote");
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].second, QString());
    // The save dialog starts from the file just opened; the first dialog had no name to start
    // from.
    QCOMPARE(asked[1].second, first);
    QCOMPARE(ReadAll(first), QByteArray("more from the file\r\n"));
}

void tst_Notes::fileErrorIsReportedAndNotesStay_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("opening a missing file") << "loadnote"
                                            << "missing.kst"
                                            << "No such file or directory";
    QTest::newRow("saving onto a folder") << "savenote"
                                          << "folder"
                                          << "directory";
    // "plain.kst" is a regular file, so nothing can be created beneath it.
    QTest::newRow("saving under a regular file") << "savenote"
                                                 << "plain.kst/note.kst"
                                                 << "Not a directory";
}

void tst_Notes::fileErrorIsReportedAndNotesStay()
{
    QFETCH(QString, action);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("folder")));
    QVERIFY(WriteAll(path(QStringLiteral("plain.kst")), "plain\r\n"));
    notes->setHtml(QStringLiteral("<b>bold</b> notes<br>second"));
    // Comparing the HTML rather than the text also catches a failed load or save that only loses
    // formatting.
    const QString html = notes->toHtml();
    answerWith({path(name)});

    trigger(action.toLatin1().constData());
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(path(name)), qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(reason, Qt::CaseInsensitive), qPrintable(errors[0]));
    QCOMPARE(notes->toHtml(), html);
    QCOMPARE(ReadAll(path(QStringLiteral("plain.kst"))), QByteArray("plain\r\n"));
}

void tst_Notes::realDialogShowsTheNoteFilterAndKeepsNoHistory()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(!config.isEmpty());
    // The folder must be empty at the start, or the same check at the end would prove nothing
    // about this dialog.
    QCOMPARE(Contents(config), QStringList());
    const QString note = path(QStringLiteral("real.kst"));
    QVERIFY(WriteAll(note, "opened\r\n"));

    QStringList filters;
    QString startFolder;
    QStringList startSelection;
    // These start with values other than the expected ones, so the checks fail if the handler
    // never fills them in. The handler serves both dialogs and overwrites them each time, so after
    // the save they describe the save dialog.
    QFileDialog::AcceptMode lastMode = QFileDialog::AcceptOpen;
    bool asksBeforeReplacing = true;
    QString suffix = QStringLiteral("unset");
    ModalHandler<QFileDialog> user([&](QFileDialog *shown) {
        // The object names used here belong to the widgets of Qt's own file dialog; a native
        // platform dialog has no such children.
        const auto *types = shown->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        filters.clear();
        for (int k = 0; types && k < types->count(); ++k)
            filters << types->itemText(k);
        startFolder = shown->directory().absolutePath();
        startSelection = shown->selectedFiles();
        lastMode = shown->acceptMode();
        asksBeforeReplacing = !shown->testOption(QFileDialog::DontConfirmOverwrite);
        suffix = shown->defaultSuffix();
        // As a user does: put the name into the file-name field, then press
        // the dialog's Open or Save button once the dialog allows it.
        auto *name = shown->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = shown->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // A failed check returns from this callback only and leaves the dialog open. The handler
        // then rejects it after its time limit, and the test fails on `stuck`.
        QVERIFY(name && buttons);
        const QList<QAbstractButton *> accepting = buttons->buttons();
        // Found by role, since the same callback has to press Open in one dialog and Save in the
        // other.
        const auto accept = std::find_if(accepting.begin(), accepting.end(), [buttons](QAbstractButton *b) {
            return buttons->buttonRole(b) == QDialogButtonBox::AcceptRole;
        });
        QVERIFY(accept != accepting.end());
        // The save dialog comes up with a name already filled in; inserting over the selection
        // replaces it instead of adding to it.
        name->selectAll();
        name->insert(note);
        QVERIFY2(QTest::qWaitFor([accept] { return (*accept)->isEnabled(); }, 5000),
                 "the dialog's accept button to be enabled");
        (*accept)->click();
    });

    trigger("loadnote");
    QVERIFY2(user.stuck.isEmpty(), qPrintable(user.stuck));
    QCOMPARE(user.seen, 1);
    QCOMPARE(filters, QStringList {QStringLiteral("Note File(*.kst)")});
    QCOMPARE(notes->Text(), QStringLiteral("opened"));

    QTest::keyClicks(notes, QStringLiteral("re"));
    trigger("savenote");
    QVERIFY2(user.stuck.isEmpty(), qPrintable(user.stuck));
    QCOMPARE(user.seen, 2);
    QCOMPARE(lastMode, QFileDialog::AcceptSave);
    QCOMPARE(startFolder, QFileInfo(note).absolutePath());
    QCOMPARE(startSelection, QStringList {note});
    // The dialog's own overwrite question is switched off, and without a default suffix a typed
    // name is taken as it is.
    QVERIFY(!asksBeforeReplacing);
    QCOMPARE(suffix, QString());
    QCOMPARE(ReadAll(note), QByteArray("reopened\r\n"));

    // Qt's file dialog writes its history when it is destroyed, so the window goes first and
    // pending deleteLater() calls are carried out before the folder is checked.
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Contents(config), QStringList());
}

void tst_Notes::typedPatternListsOtherFiles_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("the note files, at first") << QString() << QStringList {"b.kst"};
    // The pattern ignores case, so "c.RTF" is listed too. Expected names must be in sorted order,
    // because the names read from the dialog are sorted before comparing.
    QTest::newRow("*.rtf") << QStringLiteral("*.rtf") << QStringList {"a.rtf", "c.RTF"};
    QTest::newRow("*") << QStringLiteral("*") << QStringList {"a.rtf", "b.kst", "c.RTF", "d.txt"};
    QTest::newRow("a folder's *.rtf") << QStringLiteral("FOLDER/*.rtf") << QStringList {"a.rtf", "c.RTF"};
}

// The open dialog lists note files; a pattern typed into its file-name field
// and entered lists the files it matches instead, RTF files among them.
void tst_Notes::typedPatternListsOtherFiles()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, listed);
    // The dialog starts in another folder when a folder is typed.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("notes")));
    for (const char *name : {"a.rtf", "b.kst", "c.RTF", "d.txt"})
        QVERIFY(WriteAll(path(QStringLiteral("notes/") + QLatin1String(name)), "{\\rtf1 x}"));
    // Must be worked out before the next line puts the real path in place of FOLDER, which is
    // known only at run time.
    const bool folderTyped = pattern.startsWith(QLatin1String("FOLDER/"));
    pattern.replace(QLatin1String("FOLDER"), path(QStringLiteral("notes")));
    dialog->setFileName(folderTyped ? path(QStringLiteral("elsewhere.kst"))
                                    : path(QStringLiteral("notes/b.kst")));
    QStringList shown;
    QString shownType;
    bool listedInTime = false;
    ModalHandler<QFileDialog> user([&](QFileDialog *open) {
        auto *name = open->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *list = open->findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(name && list);
        if (!pattern.isEmpty()) {
            name->selectAll();
            name->insert(pattern);
            QTest::keyClick(name, Qt::Key_Return);
        }
        const auto names = [list] {
            QStringList found;
            // The root is read anew on each call, because entering a pattern with a folder moves
            // the list to that folder.
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                found << list->model()->index(row, 0, root).data().toString();
            found.sort();
            return found;
        };
        // The file list fills in the background, so it is polled. The names are read once more
        // afterwards, so that after a timeout the comparison shows what was listed instead.
        listedInTime = QTest::qWaitFor([&] { return names() == listed; }, 5000);
        shown = names();
        const auto *types = open->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        shownType = types->currentText();
        open->reject();
    });
    trigger("loadnote");
    QVERIFY2(user.stuck.isEmpty(), qPrintable(user.stuck));
    QCOMPARE(shown, listed);
    QVERIFY2(listedInTime, "the dialog to list what the pattern matches");
    QCOMPARE(shownType, pattern.isEmpty() ? QStringLiteral("Note File(*.kst)") : pattern.section(u'/', -1));
}

// Notes that hold no formatting are laid out block by block, only what an
// edit touches (Qt's own layout places every later block again after each
// key); RTF keeps Qt's layout, which shows its formatting.
void tst_Notes::notesWithoutFormattingAreLaidOutAsPlainText_data()
{
    QTest::addColumn<QByteArray>("file"); // none: typed
    QTest::addColumn<QByteArray>("layout");
    const QByteArray plain = "PlainNotesLayout";
    const QByteArray rich = "QTextDocumentLayout";
    QTest::newRow("typed") << QByteArray() << plain;
    QTest::newRow("a note file") << QByteArray("Brin 12\r\nOrc \xF0\x9F\x90\x89\r\n") << plain;
    QTest::newRow("Windows-1252 text") << QByteArray("caf\xE9 au lait\n") << plain;
    QTest::newRow("RTF") << QByteArray("{\\rtf1\\ansi Hello \\b bold\\b0\\par caf\\'e9}") << rich;
    // Even RTF without any formatting gets Qt's layout: the file format decides, not what the text
    // looks like.
    QTest::newRow("RTF of plain words") << QByteArray("{\\rtf1 plain words}") << rich;
}

void tst_Notes::notesWithoutFormattingAreLaidOutAsPlainText()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, layout);
    if (file.isEmpty())
        QTest::keyClicks(notes, QStringLiteral("typed notes"));
    else
        open(file);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(layoutName(), layout);
    QVERIFY2(WaitUntilLaidOut(*notes, 10000), "the notes laid out within ten seconds");
}

void tst_Notes::formattingPastedOrDroppedIntoPlainNotesShows_data()
{
    QTest::addColumn<bool>("drop");
    QTest::newRow("pasted") << false;
    QTest::newRow("dropped") << true;
}

// The notes switch to Qt's own layout, keeping their text, the cursor and
// the undo of what came in.
void tst_Notes::formattingPastedOrDroppedIntoPlainNotesShows()
{
    QFETCH(bool, drop);
    open("Brin 12\r\nOrc 9\r\n");
    QCOMPARE(layoutName(), QByteArray("PlainNotesLayout"));
    QTextCursor cursor(notes->document());
    cursor.setPosition(7); // after "Brin 12"
    notes->setTextCursor(cursor);
    // Ownership differs by branch: the clipboard takes the data over, while drag events only refer
    // to it, so the drop branch deletes it after the last event.
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<b>Gold</b><table><tr><td>left</td><td>right</td></tr></table>"));
    data->setText(QStringLiteral("Gold\nleft\tright"));
    if (drop) {
        // The middle of the cursor rectangle at position 7 makes the drop land where the paste
        // would. The events go to the viewport in the order of a real drag: enter, move, drop.
        const QPoint at = notes->cursorRect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(notes->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(notes->viewport(), &move);
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(notes->viewport(), &dropped);
        delete data;
    } else {
        QApplication::clipboard()->setMimeData(data);
        notes->paste();
    }
    QCOMPARE(layoutName(), QByteArray("QTextDocumentLayout"));
    const QString text = notes->Text();
    QVERIFY2(text.startsWith(QStringLiteral("Brin 12Gold")) && text.endsWith(QStringLiteral("Orc 9")),
             qPrintable(text));
    QVERIFY(notes->textCursor().position() > 7);
    // "Gold" now fills positions 7 to 11, so the character before position 9 is its "o".
    cursor.setPosition(9); // inside "Gold"
    QVERIFY(cursor.charFormat().font().bold());
    // The table's cells stand side by side.
    QTextBlock left;
    QTextBlock right;
    // Each table cell has a block of its own, and walking the document's blocks passes through
    // them. Equal tops, with the right cell starting no earlier than the left one ends, rule out
    // cells stacked as ordinary paragraphs.
    for (QTextBlock block = notes->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text() == QLatin1String("left"))
            left = block;
        else if (block.text() == QLatin1String("right"))
            right = block;
    }
    QVERIFY(left.isValid() && right.isValid());
    const QAbstractTextDocumentLayout *layout = notes->document()->documentLayout();
    QCOMPARE(layout->blockBoundingRect(right).top(), layout->blockBoundingRect(left).top());
    QVERIFY(layout->blockBoundingRect(right).left() >= layout->blockBoundingRect(left).right());

    // A single undo has to remove everything that came in, text and table together.
    notes->undo();
    QCOMPARE(notes->Text(), QStringLiteral("Brin 12\r\nOrc 9"));
}

// Long plain notes are laid out in the background, a block's height known
// only once it is laid out: Ctrl+End right after opening shows the end, and
// it stays in sight while the blocks above it are laid out; a click lands
// where it points.
void tst_Notes::longPlainNotesStayWhereTheyAreSeen()
{
    QByteArray file;
    // Lengths cycle through zero to eight repeats: paragraph 8 has 135 characters, paragraph 9
    // only "Night 9". Where long ones wrap, heights differ, so positions cannot be had by
    // multiplying one line height.
    for (int paragraph = 0; paragraph < 4000; ++paragraph)
        file += "Night " + QByteArray::number(paragraph)
            + QByteArray(" the party rests").repeated(paragraph % 9) + "\r\n";
    open(file + "The end.\r\n");
    QCOMPARE(layoutName(), QByteArray("PlainNotesLayout"));
    // If the layout were already finished here, the checks below would not exercise scrolling
    // during background layout.
    QVERIFY2(!notes->IsLaidOut(), "the notes are long enough to be laid out in the background");
    QTest::keyClick(notes, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(notes->viewport()->rect().contains(notes->cursorRect()));
    QVERIFY2(WaitUntilLaidOut(*notes, 30000), "the notes laid out within 30 seconds");
    QCoreApplication::processEvents();
    // characterCount() includes the final paragraph separator, so the last cursor position is one
    // less.
    QCOMPARE(notes->textCursor().position(), notes->document()->characterCount() - 1);
    QVERIFY2(notes->viewport()->rect().contains(notes->cursorRect()),
             qPrintable(QStringLiteral("the cursor at %1, %2")
                            .arg(notes->cursorRect().x())
                            .arg(notes->cursorRect().y())));

    // The last line is in sight by now, so its rectangle in viewport coordinates can be clicked.
    // The cursor moves there from the end, which shows that screen position and text position
    // agree.
    QTextCursor target(notes->document()->lastBlock());
    target.setPosition(target.position() + 4); // "The |end."
    QTest::mouseClick(notes->viewport(), Qt::LeftButton, Qt::NoModifier, notes->cursorRect(target).center());
    QCOMPARE(notes->textCursor().position(), target.position());
}

// Creates the QApplication that the widgets need and runs the test slots. The moc output is
// included below because the Q_OBJECT class is defined in this source file and has to be visible
// to it.
QTEST_MAIN(tst_Notes)
#include "tst_notes.moc"
