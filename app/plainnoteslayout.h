#pragma once

#include <QAbstractTextDocumentLayout>
#include <QBasicTimer>
#include <QTextBlock>

class QTextDocument;

// True when `notes` holds no formatting: no tables or other frames, and
// no format (from the `from`th of the document's formats on) with any
// property, as a note typed or read from a plain-text file has.
bool HoldsNoFormatting(const QTextDocument &notes, int from = 0);

// Lays notes without formatting out as a plain-text editor does: block by
// block, and after an edit only the blocks it touched. Qt's own layout
// places every later block again after each key (some 200 ms at 32 MB).
//
// A block's height is kept in the document's own tree of blocks (the
// count QTextBlock::setLineCount sets, here in eighths of a pixel), which
// adds up the heights above any block in logarithmic time; blocks not laid
// out yet count at an estimate, and are laid out a slice at a time while
// the window is idle. A block's place is never kept in Qt's fixed-point
// coordinates, so notes of any height lay out and draw.
class PlainNotesLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
public:
    explicit PlainNotesLayout(QTextDocument *notes);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // True once every block is laid out, so that the notes' height is
    // exact.
    bool IsLaidOut() const;

    // The most the notes can be tall, in pixels: their height once laid
    // out, half as much again over it while some blocks count at their
    // estimate.
    qreal MostHeight() const;

signals:
    // Blocks above `top` (in pixels) changed height by `change` in total:
    // whatever was shown below them moved by that much.
    void heightChangedAbove(qreal top, qreal change);

protected:
    void documentChanged(int from, int removed, int added) override;
    void timerEvent(QTimerEvent *event) override;

private:
    qreal textWidth() const;
    qreal top(const QTextBlock &block) const;
    qreal height(const QTextBlock &block) const;
    QTextBlock blockAt(qreal y) const;
    // Lays `block` out if it is not, and gives its change in height.
    qreal layOut(const QTextBlock &block) const;
    void layOutAround(const QTextBlock &block) const;
    int estimatedUnits(const QTextBlock &block) const;
    void drawBlock(QPainter *painter, const PaintContext &context, const QTextBlock &block) const;
    void forgetFrom(const QTextBlock &first, const QTextBlock &last);
    void layOutInBackground();

    // What a line of text holds and how tall it is, learnt from the blocks
    // laid out: the estimate for those that are not.
    mutable qreal m_charactersPerLine = 0;
    mutable qreal m_lineHeight = 0;
    int m_blockCount = 0;
    // Blocks before this one are all laid out.
    mutable int m_laidOutBefore = 0;
    QBasicTimer m_background;
    mutable qreal m_lastHeight = 0;
};
