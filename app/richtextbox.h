#pragma once

#include "app/notemarks.h"
#include "notes/fileresult.h"
#include "notes/noteload.h"

#include <QTextEdit>

#include <atomic>
#include <vector>

class PlainNotesLayout;

// The notes box: the user edits formatted text; the program reads its plain
// text and loads files into it.
class RichTextBox : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichTextBox(QWidget *parent = nullptr);
    ~RichTextBox() override;

    // The text as the user sees it (see NotesText).
    QString Text() const;

    // Replaces the whole content with the file `name` (see LoadNote), read
    // and built in a thread of its own while the window goes on; a file that
    // takes long shows a progress window with Cancel. When the file cannot
    // be read or is too large, or the user cancels, the box keeps exactly
    // what it had. `profile`, where given, receives where the time went, up
    // to the box holding the notes (see NoteLoadProfile).
    FileResult LoadFile(const QString &name, NoteFileType type = NoteFileType::RichText,
                        NoteLoadProfile *profile = nullptr);

    // Whether the notes differ from what was last opened or saved; an empty
    // box never typed in is unchanged.
    bool IsChanged() const;
    void MarkUnchanged();

    // True once Qt has laid the notes out to their end, which it does a
    // piece at a time in the background after they are opened.
    bool IsLaidOut() const;

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void replaceDocument(QTextDocument *fresh, bool tallPage);
    void giveTallPage();
    void makeRoomFor(const QMimeData &source);
    void showBeginning();
    void watch(QTextDocument *notes);
    void watchLayout(QTextDocument *notes);
    void contentsChange(int position, int added);
    const PlainNotesLayout *plainLayout() const;
    bool isPlain() const;
    void usePlainLayout(QTextDocument *notes);
    void useRichLayout(const PlainNotesLayout &plain);
    void keepInView(qreal top, qreal change);
    void checkRuns(int position, int added);
    void releaseFloatHolders(int position, int added);
    void wrapAnywhere();
    void shapeTypedText(const QTextCharFormat &format);
    NotesInSight notesInSight(const QRect &area) const;
    std::vector<BlockInSight> blocksInSight(const QRect &area) const;
    void paintMarks(const NotesInSight &sight, MarkPhase phase);
    void layOutToTheEnd();

    // What the loaded notes have of what the box draws itself (paintMarks);
    // the user's edits add none.
    NoteMarks m_marks;
    // Whether the notes have the tall page (see NeedsNotesPage).
    bool m_tallPage = false;
    // Of the notes' formats, those seen to hold no formatting: notes laid
    // out as plain text switch to Qt's own layout once one that does comes.
    int m_plainFormats = 0;
    // What keeping the view still has not scrolled yet, below a pixel.
    qreal m_scrollCarry = 0;
    // While a file is read: what stops the reading.
    std::atomic_bool *m_loadCancel = nullptr;
};

// Runs the event loop, as the window does after File > open, until `box` is
// laid out to its end; false when `milliseconds` (if not negative) passed
// first. For the tools and tests that see what a player waits for.
bool WaitUntilLaidOut(const RichTextBox &box, int milliseconds = -1);
