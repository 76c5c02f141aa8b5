#include "app/plainnoteslayout.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Heights are kept in the document's tree of blocks as whole numbers:
// eighths of a pixel keep them exact enough, and leave room for some 250
// million pixels of notes (Qt's lines are whole pixels tall).
constexpr qreal kUnitsPerPixel = 8;

// A change to more blocks than this (a file, a long paste, a new width) is
// laid out in the background; a smaller one at once.
constexpr int kMostBlocksAtOnce = 64;

// Around a block asked for (where the cursor goes, where the view is
// scrolled to), this much of the notes above and below it is laid out, so
// that what is shown there stands where it will stay.
constexpr qreal kAroundPixels = 2000;
constexpr int kMostBlocksAround = 200;

// How long the background layout may keep the window from a key.
constexpr qint64 kSliceNanoseconds = 1'000'000;

// Where Qt's text layout measures positions (in 26.6 fixed point) a line
// this wide is as good as unbounded.
constexpr qreal kUnboundedWidth = 1'000'000;

// No paragraph the notes box takes is anywhere near this tall.
constexpr qreal kTallestBlockPixels = 4'000'000;

int ToUnits(qreal pixels)
{
    return int(std::ceil(std::clamp<qreal>(pixels, 0, kTallestBlockPixels) * kUnitsPerPixel));
}

} // namespace

bool HoldsNoFormatting(const QTextDocument &notes, int from)
{
    const QTextFrame *root = notes.rootFrame();
    if (!root->childFrames().isEmpty())
        return false;
    const QList<QTextFormat> formats = notes.allFormats();
    for (int index = std::max(0, from); index < formats.size(); ++index) {
        if (index != root->formatIndex() && !formats[index].properties().isEmpty())
            return false;
    }
    return true;
}

PlainNotesLayout::PlainNotesLayout(QTextDocument *notes)
    : QAbstractTextDocumentLayout(notes)
    , m_blockCount(notes->blockCount())
{ }

qreal PlainNotesLayout::textWidth() const
{
    const qreal page = document()->pageSize().width();
    if (page <= 0)
        return kUnboundedWidth;
    return std::max<qreal>(1, page - 2 * document()->documentMargin());
}

qreal PlainNotesLayout::top(const QTextBlock &block) const
{
    return document()->documentMargin() + block.firstLineNumber() / kUnitsPerPixel;
}

qreal PlainNotesLayout::height(const QTextBlock &block) const
{
    return block.lineCount() / kUnitsPerPixel;
}

QTextBlock PlainNotesLayout::blockAt(qreal y) const
{
    const QTextDocument *notes = document();
    const qreal below = y - notes->documentMargin();
    if (below <= 0)
        return notes->firstBlock();
    const QTextBlock found = notes->findBlockByLineNumber(
        int(std::min<qreal>(below * kUnitsPerPixel, std::numeric_limits<int>::max())));
    return found.isValid() ? found : notes->lastBlock();
}

int PlainNotesLayout::estimatedUnits(const QTextBlock &block) const
{
    if (!block.isVisible())
        return 0;
    if (m_lineHeight <= 0 || m_charactersPerLine <= 0) {
        const QFontMetricsF metrics(document()->defaultFont());
        if (m_lineHeight <= 0)
            m_lineHeight = std::ceil(metrics.lineSpacing());
        if (m_charactersPerLine <= 0)
            m_charactersPerLine
                = std::max<qreal>(1, textWidth() / std::max<qreal>(1, metrics.averageCharWidth()));
    }
    const qreal lines = std::max<qreal>(1, std::ceil((block.length() - 1) / m_charactersPerLine));
    return ToUnits(lines * m_lineHeight);
}

qreal PlainNotesLayout::layOut(const QTextBlock &block) const
{
    QTextLayout *layout = block.layout();
    const qreal before = height(block);
    QTextBlock sized = block;
    if (!block.isVisible()) {
        sized.setLineCount(0);
        return -before;
    }
    if (layout->lineCount() > 0)
        return 0;
    QTextOption option = document()->defaultTextOption();
    const Qt::LayoutDirection direction = block.textDirection();
    option.setTextDirection(direction);
    option.setAlignment((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    layout->setTextOption(option);
    const qreal width = textWidth();
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    layout->setPosition(QPointF(document()->documentMargin(), top(block)));
    // What full lines hold, for the estimate of the blocks not laid out.
    const int lines = layout->lineCount();
    m_lineHeight = layout->lineAt(0).height();
    if (lines > 1) {
        const QTextLine last = layout->lineAt(lines - 1);
        m_charactersPerLine = qreal(last.textStart()) / (lines - 1);
    }
    sized.setLineCount(ToUnits(y));
    return height(block) - before;
}

void PlainNotesLayout::forgetFrom(const QTextBlock &first, const QTextBlock &last)
{
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        block.clearLayout();
        block.setLineCount(estimatedUnits(block));
        if (block == last)
            break;
    }
    m_laidOutBefore = std::min(m_laidOutBefore, first.blockNumber());
    if (!m_background.isActive())
        m_background.start(0, this);
}

void PlainNotesLayout::documentChanged(int from, int removed, int added)
{
    Q_UNUSED(removed)
    QTextDocument *notes = document();
    // Until the notes are in the box, they have no width to lay out at.
    if (notes->pageSize().width() <= 0) {
        m_blockCount = notes->blockCount();
        m_laidOutBefore = 0;
        return;
    }
    const int blockCount = notes->blockCount();
    const int blockChange = blockCount - m_blockCount;
    m_blockCount = blockCount;
    const QTextBlock first = notes->findBlock(from);
    QTextBlock last = notes->findBlock(std::min(from + added, notes->characterCount() - 1));
    if (!last.isValid())
        last = notes->lastBlock();
    const qreal oldHeight = documentSize().height();
    const qreal firstTop = top(first);
    if (last.blockNumber() - first.blockNumber() >= kMostBlocksAtOnce) {
        forgetFrom(first, last);
    } else {
        qreal change = 0;
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            block.clearLayout();
            change += layOut(block);
            if (block == last)
                break;
        }
        // Blocks before the change were all laid out: now up to its end.
        if (m_laidOutBefore >= first.blockNumber())
            m_laidOutBefore = std::max(m_laidOutBefore + blockChange, last.blockNumber() + 1);
        if (!IsLaidOut() && !m_background.isActive())
            m_background.start(0, this);
        if (change == 0 && blockChange == 0) {
            for (QTextBlock block = first; block.isValid(); block = block.next()) {
                emit updateBlock(block);
                if (block == last)
                    break;
            }
            return;
        }
    }
    if (documentSize().height() != oldHeight) {
        m_lastHeight = documentSize().height();
        emit documentSizeChanged(documentSize());
    }
    emit update(QRectF(0, firstTop, kUnboundedWidth, std::numeric_limits<int>::max()));
}

bool PlainNotesLayout::IsLaidOut() const
{
    return m_laidOutBefore >= document()->blockCount();
}

qreal PlainNotesLayout::MostHeight() const
{
    constexpr qreal kEstimateShortBy = 1.5;
    const qreal now = documentSize().height();
    return IsLaidOut() ? now : kEstimateShortBy * now;
}

// A slice at a time, from the first block not laid out: the notes' height
// becomes exact, and what is shown below the slice stays where it is seen
// (see heightChangedAbove).
void PlainNotesLayout::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_background.timerId()) {
        QAbstractTextDocumentLayout::timerEvent(event);
        return;
    }
    layOutInBackground();
}

void PlainNotesLayout::layOutInBackground()
{
    const QTextDocument *notes = document();
    QTextBlock block = notes->findBlockByNumber(m_laidOutBefore);
    if (!block.isValid()) {
        m_background.stop();
        return;
    }
    const qreal sliceTop = top(block);
    QElapsedTimer slice;
    slice.start();
    qreal change = 0;
    for (int seen = 0; block.isValid(); block = block.next(), ++seen) {
        if (seen % 16 == 15 && slice.nsecsElapsed() > kSliceNanoseconds)
            break;
        change += layOut(block);
        ++m_laidOutBefore;
    }
    const qreal sliceBottom = block.isValid() ? top(block) : documentSize().height();
    if (!block.isValid())
        m_background.stop();
    if (change == 0)
        return;
    m_lastHeight = documentSize().height();
    emit documentSizeChanged(documentSize());
    emit heightChangedAbove(sliceBottom - change, change);
    emit update(QRectF(0, sliceTop, kUnboundedWidth, sliceBottom - sliceTop));
}

void PlainNotesLayout::drawBlock(QPainter *painter, const PaintContext &context,
                                 const QTextBlock &block) const
{
    QTextLayout *layout = block.layout();
    const qreal y = top(block);
    layout->setPosition(QPointF(document()->documentMargin(), y));
    const int start = block.position();
    const int length = block.length();
    QList<QTextLayout::FormatRange> selections;
    for (const Selection &selection : context.selections) {
        const int from = selection.cursor.selectionStart() - start;
        const int to = selection.cursor.selectionEnd() - start;
        if (from < length && to > 0 && to > from)
            selections.append(
                {std::max(0, from), std::min(to, length) - std::max(0, from), selection.format});
    }
    // Drawn where the block is, with the layout at the painter's origin:
    // Qt's text layout measures in fixed point, which reaches only 2^25
    // pixels down the notes.
    painter->save();
    painter->translate(0, y);
    painter->setPen(context.palette.color(QPalette::Text));
    const QPointF origin(0, -y);
    layout->draw(painter, origin, selections,
                 context.clip.isValid() ? context.clip.translated(0, -y) : QRectF());
    const int cursor = context.cursorPosition;
    const bool preedit = cursor < -1 && !layout->preeditAreaText().isEmpty();
    if (preedit || (cursor >= start && cursor < start + length)) {
        const QVariant width = property("cursorWidth");
        layout->drawCursor(painter, origin,
                           preedit ? layout->preeditAreaPosition() - (cursor + 2) : cursor - start,
                           width.isValid() ? width.toInt() : 1);
    }
    painter->restore();
}

void PlainNotesLayout::draw(QPainter *painter, const PaintContext &context)
{
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    qreal change = 0;
    for (QTextBlock block = blockAt(clip.top()); block.isValid(); block = block.next()) {
        change += layOut(block);
        if (!block.isVisible())
            continue;
        if (top(block) > clip.bottom())
            break;
        drawBlock(painter, context, block);
    }
    // Blocks laid out to be drawn change the notes' height: the scroll bar
    // learns it once the painting is done.
    if (change != 0)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (documentSize().height() != m_lastHeight) {
                    m_lastHeight = documentSize().height();
                    emit documentSizeChanged(documentSize());
                }
            },
            Qt::QueuedConnection);
}

int PlainNotesLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    QTextBlock block = blockAt(point.y());
    while (block.isValid() && !block.isVisible() && block.next().isValid())
        block = block.next();
    if (block.layout()->lineCount() == 0) {
        layOutAround(block);
        block = blockAt(point.y());
        layOut(block);
    }
    const QTextLayout *layout = block.layout();
    const qreal y = point.y() - top(block);
    const qreal x = point.x() - document()->documentMargin();
    if (layout->lineCount() == 0)
        return accuracy == Qt::FuzzyHit ? block.position() : -1;
    QTextLine line = layout->lineAt(layout->lineCount() - 1);
    for (int k = 0; k < layout->lineCount(); ++k) {
        if (y < layout->lineAt(k).y() + layout->lineAt(k).height()) {
            line = layout->lineAt(k);
            break;
        }
    }
    if (accuracy == Qt::ExactHit && !line.naturalTextRect().contains(x, y))
        return -1;
    return block.position() + line.xToCursor(x);
}

int PlainNotesLayout::pageCount() const
{
    return 1;
}

QSizeF PlainNotesLayout::documentSize() const
{
    const QTextDocument *notes = document();
    const QTextBlock last = notes->lastBlock();
    const qreal page = notes->pageSize().width();
    const qreal units = qreal(last.firstLineNumber()) + last.lineCount();
    return {page > 0 ? page : textWidth(), units / kUnitsPerPixel + 2 * notes->documentMargin()};
}

QRectF PlainNotesLayout::frameBoundingRect(QTextFrame *frame) const
{
    if (frame != document()->rootFrame())
        return {};
    return {QPointF(0, 0), documentSize()};
}

void PlainNotesLayout::layOutAround(const QTextBlock &block) const
{
    qreal reach = 0;
    int seen = 0;
    for (QTextBlock above = block; above.isValid() && reach < kAroundPixels && seen < kMostBlocksAround;
         above = above.previous(), ++seen) {
        layOut(above);
        reach += height(above);
    }
    reach = 0;
    seen = 0;
    for (QTextBlock below = block.next();
         below.isValid() && reach < kAroundPixels && seen < kMostBlocksAround; below = below.next(), ++seen) {
        layOut(below);
        reach += height(below);
    }
    // The box's scroll bar learns the height before it scrolls anywhere.
    const qreal now = documentSize().height();
    if (now != m_lastHeight) {
        m_lastHeight = now;
        emit const_cast<PlainNotesLayout *>(this)->documentSizeChanged(documentSize());
    }
}

QRectF PlainNotesLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid())
        return {};
    if (block.layout()->lineCount() == 0)
        layOutAround(block);
    const qreal y = top(block);
    block.layout()->setPosition(QPointF(document()->documentMargin(), y));
    return {document()->documentMargin(), y, textWidth(), height(block)};
}
