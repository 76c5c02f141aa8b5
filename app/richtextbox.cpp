#include "app/richtextbox.h"

#include "app/backgroundwork.h"
#include "app/plainnoteslayout.h"
#include "app/smoothpictures.h"
#include "app/turnedcells.h"
#include "notes/notelayout.h"
#include "notes/notetext.h"
#include "notes/rtf/document/rtffloat.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/document/turnedtext.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// Shows the busy cursor for as long as it lives.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// The text of `block` from `from` to `to`, widened on both sides by as much
// as a run may grow to before it needs the other wrap mode.
QString AroundChange(const QTextBlock &block, int from, int to)
{
    const int start = qMax(0, from - int(kLongestWrappedRun) - 1);
    const int end = qMin(block.length() - 1, to + int(kLongestWrappedRun) + 1);
    return end > start ? block.text().mid(start, end - start) : QString();
}

// Qt lays a document out under a page of its own as soon as the box is
// given it or changes width, and on a paragraph that reaches past that page
// it loops for ever (see SetNotesPage). While the box takes a document its
// blocks are hidden, so that Qt lays out nothing until the notes' page is
// set (or left unset, for notes that need none), which lays the document
// out, once, in the background.
class HiddenWhileLaidOut
{
public:
    HiddenWhileLaidOut(QTextDocument *notes, bool tallPage)
        : m_notes(notes)
        , m_tallPage(tallPage)
    {
        SetBlocksVisible(false);
    }
    ~HiddenWhileLaidOut()
    {
        SetBlocksVisible(true);
        // Set even where it stands: setting it is what lays the notes out.
        m_notes->setPageSize(QSizeF(m_notes->pageSize().width(), m_tallPage ? kNotesPageHeight : -1));
    }
    HiddenWhileLaidOut(const HiddenWhileLaidOut &) = delete;
    HiddenWhileLaidOut &operator=(const HiddenWhileLaidOut &) = delete;

private:
    void SetBlocksVisible(bool visible)
    {
        for (QTextBlock block = m_notes->begin(); block.isValid(); block = block.next())
            block.setVisible(visible);
    }
    QTextDocument *m_notes;
    bool m_tallPage;
};

// Lays the notes out down to `y` as painting there would, drawing a pixel
// high sliver of them at `y` into `pixel`: Qt looks only at the blocks
// around it, and at none of the notes' tables elsewhere.
void LayOutDownTo(QAbstractTextDocumentLayout &layout, qreal y, QImage &pixel)
{
    QPainter painter(&pixel);
    painter.translate(0, -y);
    QAbstractTextDocumentLayout::PaintContext sliver;
    sliver.clip = QRectF(0, y, 1, 1);
    layout.draw(&painter, sliver);
}

} // namespace

RichTextBox::~RichTextBox()
{
    if (m_loadCancel)
        *m_loadCancel = true;
}

RichTextBox::RichTextBox(QWidget *parent)
    : QTextEdit(parent)
{
    // Qt lays the notes out anew whenever the text's width changes, which a
    // scroll bar that comes and goes would do, and resets the notes' page
    // each time (see SetNotesPage): the scroll bar stays.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setAccessibleName(tr("Notes scroll bar"));
    horizontalScrollBar()->setAccessibleName(tr("Notes side scroll bar"));
    usePlainLayout(document());
    watch(document());
    connect(this, &QTextEdit::currentCharFormatChanged, this, &RichTextBox::shapeTypedText);
}

QString RichTextBox::Text() const
{
    return NotesText(*document());
}

// The file is read and built in a thread of its own, so that the window
// stays drawn, and a long one can be cancelled.
FileResult RichTextBox::LoadFile(const QString &name, NoteFileType type, NoteLoadProfile *profile)
{
    const BusyCursor busy;
    const QFont notesFont = font();
    // As wide as the text is beside the notes' scroll bar.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const qreal width = contentsRect().width() - scrollBar;
    QThread *here = QThread::currentThread();
    std::unique_ptr<QTextDocument> fresh;
    NotesHeight height;
    bool tallPage = false;
    FileResult loaded;
    std::atomic_bool cancel {false};
    // The box may go while the file is read (the program ended): the read
    // stops, and nothing of the box is touched after it.
    const QPointer<RichTextBox> alive(this);
    m_loadCancel = &cancel;
    TypedKeys typed;
    QElapsedTimer sinceBuilt;
    RunInBackground(this, tr("Opening %1\u2026").arg(QFileInfo(name).fileName()), cancel, typed, [&] {
        auto built = std::make_unique<QTextDocument>();
        built->setDefaultFont(notesFont);
        loaded = LoadNote(name, built.get(), type, width, &height, &cancel, profile);
        // Decided here, where the notes' tables may be weighed off the
        // window's thread.
        tallPage = loaded.ok && NeedsNotesPage(height, *built);
        built->moveToThread(here);
        fresh = std::move(built);
        if (profile)
            sinceBuilt.start();
    });
    if (!alive)
        return FileResult::Cancelled();
    m_loadCancel = nullptr;
    if (loaded.ok) {
        fresh->setModified(false);
        replaceDocument(fresh.release(), tallPage);
        showBeginning();
        if (profile)
            profile->handOverNanoseconds = sinceBuilt.nsecsElapsed();
    }
    // What was typed meanwhile goes in at the cursor: into the opened notes,
    // or into the notes kept.
    typed.Replay();
    return loaded;
}

// Opened notes show their first line, with the cursor there, wherever the
// notes before them were scrolled to.
void RichTextBox::showBeginning()
{
    setTextCursor(QTextCursor(document()));
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

bool RichTextBox::IsChanged() const
{
    return document()->isModified();
}

void RichTextBox::MarkUnchanged()
{
    document()->setModified(false);
}

// Qt lays the root frame's blocks out in order, and the last block is
// always the root frame's.
bool RichTextBox::IsLaidOut() const
{
    if (const PlainNotesLayout *plain = plainLayout())
        return plain->IsLaidOut();
    const QTextLayout *last = document()->lastBlock().layout();
    return last != nullptr && last->lineCount() > 0;
}

bool WaitUntilLaidOut(const RichTextBox &box, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (box.IsLaidOut() || (milliseconds >= 0 && waited.hasExpired(milliseconds)))
            loop.quit();
    });
    look.start(1);
    if (!box.IsLaidOut())
        loop.exec();
    return box.IsLaidOut();
}

// Text pasted or dropped that would make a run too long to wrap at word
// boundaries switches the wrap mode before Qt lays it out.
void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    // Formatted text shows with its formatting: notes laid out as plain
    // text switch to Qt's own layout first, unless they are too tall for
    // it, where the text comes in without its formatting.
    const PlainNotesLayout *plain = plainLayout();
    if (plain && acceptRichText()
        && (source->hasHtml() || source->hasFormat(QStringLiteral("application/x-qrichtext")))) {
        if (plain->MostHeight() > kTallestNotesPixels) {
            QMimeData text;
            text.setText(source->text());
            insertFromMimeData(&text);
            return;
        }
        useRichLayout(*plain);
    }
    // Plain text of many line breaks comes in as paragraphs, which Qt lays
    // out one by one: the notes' text is the same.
    if (source->hasText() && !(acceptRichText() && source->hasHtml())) {
        QString pasted = source->text();
        if (pasted.count(QChar::LineSeparator) > RtfLimit::kMaxLineBreaksPerParagraph) {
            pasted.replace(QChar::LineSeparator, u'\n');
            QMimeData plain;
            plain.setText(pasted);
            insertFromMimeData(&plain);
            return;
        }
    }
    if (wordWrapMode() != QTextOption::WrapAnywhere && source->hasText()) {
        const QString pasted = source->text();
        if (pasted.size() > kLongestWrappedRun) {
            wrapAnywhere();
        } else {
            const QTextCursor cursor = textCursor();
            const QTextBlock block = cursor.block();
            const QString text = block.text();
            const int from = cursor.selectionStart() - block.position();
            const int to = qMin(cursor.selectionEnd() - block.position(), int(text.size()));
            const int keep = int(kLongestWrappedRun) + 1;
            const QString joined
                = text.mid(qMax(0, from - keep), qMin(from, keep)) + pasted + text.mid(to, keep);
            if (HasUnbreakableRun(joined))
                wrapAnywhere();
        }
    }
    makeRoomFor(*source);
    QTextEdit::insertFromMimeData(source);
}

// Notes laid out as plain text hold no formatting to copy or drag: their
// text is all there is, and pasted back it keeps them plain.
QMimeData *RichTextBox::createMimeDataFromSelection() const
{
    if (!isPlain()) {
        if (QMimeData *turned = HasTurnedCells(*document()) ? TurnedTextMimeData(textCursor()) : nullptr)
            return turned;
        return QTextEdit::createMimeDataFromSelection();
    }
    QString text = textCursor().selection().toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

const PlainNotesLayout *RichTextBox::plainLayout() const
{
    return qobject_cast<const PlainNotesLayout *>(document()->documentLayout());
}

bool RichTextBox::isPlain() const
{
    return plainLayout() != nullptr;
}

void RichTextBox::usePlainLayout(QTextDocument *notes)
{
    notes->setDocumentLayout(new PlainNotesLayout(notes));
    m_plainFormats = int(notes->allFormats().size());
    m_scrollCarry = 0;
}

// Keeps the text, the cursor and the undo stack: the document stays, only
// its layout changes. Qt's layout then needs the tall page where the notes
// are that tall, before it lays out anything (see HiddenWhileLaidOut).
void RichTextBox::useRichLayout(const PlainNotesLayout &plain)
{
    QTextDocument *notes = document();
    NotesHeight height;
    height.total = plain.MostHeight();
    height.most = height.total;
    m_tallPage = NeedsNotesPage(height, *notes);
    {
        const HiddenWhileLaidOut hidden(notes, m_tallPage);
        {
            // Qt makes its own layout when the document has none; the box's
            // control is told once it is there, or it would listen twice.
            const QSignalBlocker quiet(notes);
            notes->setDocumentLayout(nullptr);
            notes->documentLayout();
        }
        emit notes->documentLayoutChanged();
    }
    watchLayout(notes);
    viewport()->update();
}

// Plain notes laid out in the background grow or shrink above what is
// shown: the view moves with the text, so that it stays still.
void RichTextBox::keepInView(qreal top, qreal change)
{
    QScrollBar *bar = verticalScrollBar();
    if (bar->value() < top)
        return;
    m_scrollCarry += change;
    const int whole = int(m_scrollCarry);
    m_scrollCarry -= whole;
    bar->setValue(bar->value() + whole);
}

// Hands the box a new document and frees the old one, rather than copying a
// possibly huge document's content over.
void RichTextBox::replaceDocument(QTextDocument *fresh, bool tallPage)
{
    // The box imposes its wrap mode on every document it is given, after
    // laying it out once: the new document's mode is set on an empty one in
    // between, so neither the old document nor the new is laid out twice.
    // The box's first document belongs to its inner control, which deletes
    // it as soon as it is replaced; later ones are ours to delete.
    QTextDocument *old = document();
    const bool ours = old->parent() == this;
    auto *between = new QTextDocument(this);
    setDocument(between);
    setWordWrapMode(fresh->defaultTextOption().wrapMode());
    fresh->setParent(this);
    // Notes without formatting are laid out as plain text, which needs no
    // page.
    const bool plain = HoldsNoFormatting(*fresh);
    m_tallPage = tallPage && !plain;
    if (plain) {
        usePlainLayout(fresh);
        setDocument(fresh);
    } else if (m_tallPage) {
        const HiddenWhileLaidOut hidden(fresh, true);
        setDocument(fresh);
    } else {
        // Notes that need no page are laid out under Qt's own, as far as
        // the box shows at once and the rest in the background: hiding their
        // blocks meanwhile would only walk every block three times more.
        fresh->setPageSize(QSizeF(fresh->pageSize().width(), -1));
        setDocument(fresh);
    }
    m_marks = NoteMarks(*fresh);
    watch(fresh);
    delete between;
    if (ours)
        delete old;
}

// Any other way a long run comes in (typing, undo, input methods) switches
// the wrap mode once it is there.
void RichTextBox::watch(QTextDocument *notes)
{
    connect(notes, &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { contentsChange(position, added); });
    watchLayout(notes);
}

void RichTextBox::watchLayout(QTextDocument *notes)
{
    if (auto *plain = qobject_cast<PlainNotesLayout *>(notes->documentLayout())) {
        connect(plain, &PlainNotesLayout::heightChangedAbove, this, &RichTextBox::keepInView);
        return;
    }
    SmoothPictures::Install(notes);
    // Typed notes that grow tall get the page, once Qt is done laying out.
    connect(notes->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF &size) {
                if (!m_tallPage && size.height() > kTallestPagelessPixels)
                    QMetaObject::invokeMethod(this, &RichTextBox::giveTallPage, Qt::QueuedConnection);
            });
}

// From now on the notes keep the page, whatever is deleted: an undo could
// bring it all back.
void RichTextBox::giveTallPage()
{
    m_tallPage = true;
    SetNotesPage(document());
}

// What a paste or a drop brings in is laid out at once, inside Qt's first
// page if the notes have no page of their own: notes that could grow past
// the page-less height with it get the page first.
void RichTextBox::makeRoomFor(const QMimeData &source)
{
    if (m_tallPage || isPlain())
        return;
    // Plain text takes the formats where it goes.
    QTextDocument coming;
    coming.setDefaultFont(document()->defaultFont());
    if (acceptRichText() && source.hasHtml()) {
        coming.setHtml(source.html());
    } else {
        QTextCursor at(&coming);
        at.setBlockFormat(textCursor().blockFormat());
        at.insertText(source.text(), textCursor().charFormat());
    }
    const qreal now = document()->documentLayout()->documentSize().height();
    if (PasteNeedsNotesPage(EstimatedNotesHeight(coming), now))
        giveTallPage();
}

// Notes laid out as plain text that gain formatting by any way (a paste,
// an undo, the program's own setHtml) switch to Qt's own layout.
void RichTextBox::contentsChange(int position, int added)
{
    checkRuns(position, added);
    releaseFloatHolders(position, added);
    const PlainNotesLayout *plain = plainLayout();
    if (!plain)
        return;
    const int formats = int(document()->allFormats().size());
    if (formats == m_plainFormats)
        return;
    if (HoldsNoFormatting(*document(), formats < m_plainFormats ? 0 : m_plainFormats))
        m_plainFormats = formats;
    else
        useRichLayout(*plain);
}

void RichTextBox::checkRuns(int position, int added)
{
    if (wordWrapMode() == QTextOption::WrapAnywhere)
        return;
    const QTextDocument *notes = document();
    const int end = position + added;
    for (QTextBlock block = notes->findBlock(position); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (block.length() <= kLongestWrappedRun)
            continue;
        const int from = qMax(position, block.position()) - block.position();
        const int to = qMin(end, block.position() + block.length() - 1) - block.position();
        if (HasUnbreakableRun(AroundChange(block, from, to))) {
            wrapAnywhere();
            return;
        }
    }
}

// The line of no height a float of the file stands below shows what is
// typed into it as a line of its own, once the edit is done.
void RichTextBox::releaseFloatHolders(int position, int added)
{
    if (added <= 0 || isPlain())
        return;
    const QTextDocument *notes = document();
    for (QTextBlock block = notes->findBlock(position);
         block.isValid() && block.position() <= position + added; block = block.next()) {
        if (block.length() <= 1 || !IsFloatHolderLine(block))
            continue;
        QMetaObject::invokeMethod(
            this,
            [at = QTextCursor(block), notes] {
                if (!at.isNull() && at.document() == notes)
                    ReleaseFloatHolder(at.block());
            },
            Qt::QueuedConnection);
    }
}

void RichTextBox::resizeEvent(QResizeEvent *event)
{
    if (isPlain()) {
        QTextEdit::resizeEvent(event);
        return;
    }
    if (event->size().width() == event->oldSize().width()) {
        QTextEdit::resizeEvent(event);
        if (m_tallPage)
            SetNotesPage(document());
        return;
    }
    const HiddenWhileLaidOut hidden(document(), m_tallPage);
    QTextEdit::resizeEvent(event);
}

void RichTextBox::keyPressEvent(QKeyEvent *event)
{
    const QPointer<RichTextBox> alive(this);
    // Plain notes find their end at once.
    if (!isPlain()
        && (event->matches(QKeySequence::MoveToEndOfDocument)
            || event->matches(QKeySequence::SelectEndOfDocument)))
        layOutToTheEnd();
    if (alive)
        QTextEdit::keyPressEvent(event);
}

// Qt lays the notes out to where a cursor goes in steps that start at a
// thousand characters again whenever the notes change, and every step walks
// all the notes' tables: Ctrl+End right after opening long notes with
// tables took time growing with the square of their length. Asked to draw a
// point further down instead, Qt doubles its step each time, up to 200,000
// characters; asked a slice at a time, the window repaints in between
// (keys wait their turn). A hit test there would ask the same, but walks
// all the notes' tables once more for each slice.
void RichTextBox::layOutToTheEnd()
{
    constexpr qreal kSlicePixels = 100'000;
    constexpr qreal kBelowAnyNotes = 33'000'000; // under Qt's fixed-point limit of 2^25 px
    const QPointer<RichTextBox> alive(this);
    const QPointer<QTextDocument> notes(document());
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    for (qreal y = kSlicePixels; y <= kBelowAnyNotes; y += kSlicePixels) {
        if (!alive || notes != document() || IsLaidOut())
            return;
        LayOutDownTo(*notes->documentLayout(), y, pixel);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// Qt draws the text between the marks the box draws under it and those it
// draws over it (see NoteMark).
void RichTextBox::paintEvent(QPaintEvent *event)
{
    if (m_marks.IsEmpty()) {
        QTextEdit::paintEvent(event);
        return;
    }
    const NotesInSight sight = notesInSight(event->rect());
    paintMarks(sight, MarkPhase::UnderText);
    QTextEdit::paintEvent(event);
    paintMarks(sight, MarkPhase::OverText);
}

NotesInSight RichTextBox::notesInSight(const QRect &area) const
{
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QPalette colours = palette();
    const QTextCursor selection = textCursor();
    return {*document(), QRectF(area).translated(scroll), blocksInSight(area),
            MarksLook {colours.color(QPalette::Text), colours.color(QPalette::Base),
                       colours.color(QPalette::Highlight), colours.color(QPalette::HighlightedText),
                       selection.selectionStart(), selection.selectionEnd()}};
}

// The blocks that reach into `area` of the viewport, each with where its
// layout sits in the document.
std::vector<BlockInSight> RichTextBox::blocksInSight(const QRect &area) const
{
    // Cells side by side come one after another: this many blocks around the
    // area are looked at, at most, however the tables in sight are laid out.
    constexpr int kMostBlocks = 4000;
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRectF shown = QRectF(area).translated(scroll);
    const QTextDocument *notes = document();
    const QAbstractTextDocumentLayout *layout = notes->documentLayout();
    const auto below = [&](const QTextBlock &block) {
        return layout->blockBoundingRect(block).top() > shown.bottom()
            && notes->frameAt(block.position()) == notes->rootFrame();
    };
    QTextBlock block = cursorForPosition(area.topLeft()).block();
    for (int back = 0; back < kMostBlocks && block.previous().isValid()
         && layout->blockBoundingRect(block.previous()).bottom() >= shown.top();
         ++back)
        block = block.previous();
    std::vector<BlockInSight> blocks;
    for (int seen = 0; block.isValid() && seen < kMostBlocks && !below(block); block = block.next(), ++seen)
        blocks.push_back({block, layout->blockBoundingRect(block).topLeft()});
    return blocks;
}

// Qt leaves the space of a tab empty, draws no bar tabs nor paragraph
// borders, and underlines once: the box draws those marks of the blocks in
// sight itself, each in its phase.
void RichTextBox::paintMarks(const NotesInSight &sight, MarkPhase phase)
{
    if (!m_marks.Has(phase))
        return;
    QPainter painter(viewport());
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    m_marks.Paint(painter, phase, sight);
}

// Opened notes show a lone character unshaped (see NeedsNoShaping); what is
// typed after one, in its format, is shaped as usual.
void RichTextBox::shapeTypedText(const QTextCharFormat &format)
{
    if (!(format.fontStyleStrategy() & QFont::PreferNoShaping) || textCursor().hasSelection())
        return;
    QTextCharFormat shaped = format;
    shaped.clearProperty(QTextFormat::FontStyleStrategy);
    setCurrentCharFormat(shaped);
}

// Once wrapping anywhere, the notes stay so until another file is opened:
// an undo could bring the long run back at any time.
void RichTextBox::wrapAnywhere()
{
    setWordWrapMode(QTextOption::WrapAnywhere);
}
