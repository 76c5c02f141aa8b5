#include "notes/notelayout.h"

#include "notes/rtf/document/tabmarks.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>

#include <algorithm>

namespace {

constexpr qreal kPixelsPerPoint = 96.0 / 72.0;

qreal TextWidthAt96Dpi()
{
    return qRound(kNotesBoxWidthTwips / 15.0) - kNotesBoxChromePixels;
}

qreal LineHeight(const QTextBlockFormat &format, qreal fontPixels)
{
    const qreal natural = 1.5 * fontPixels;
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        return natural * std::max<qreal>(format.lineHeight(), 100) / 100;
    case QTextBlockFormat::FixedHeight:
        return std::max<qreal>(format.lineHeight(), 1);
    case QTextBlockFormat::MinimumHeight:
        return std::max(natural, format.lineHeight());
    default:
        return natural;
    }
}

qreal ParagraphPixels(const QTextBlock &block, qreal defaultPoints, qreal width)
{
    qreal height = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const qreal points
            = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : defaultPoints;
        const qreal pixels = std::max<qreal>(points, 1) * kPixelsPerPoint;
        // Lines a fragment fills: its characters' width over the box's, and
        // at least one line per character wider than the box. Latin, Greek
        // and Cyrillic letters are at most about six tenths of an em wide
        // on average, even in capitals; other scripts' up to a whole em.
        const QString text = fragment.text();
        const auto wide
            = std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x0500; });
        const qreal lines = qreal(text.size() - wide) * std::min<qreal>(1, 0.6 * pixels / width)
            + qreal(wide) * std::min<qreal>(1, pixels / width);
        height += lines * LineHeight(block.blockFormat(), pixels);
    }
    return height;
}

} // namespace

bool HasUnbreakableRun(QStringView text)
{
    if (text.size() <= kLongestWrappedRun)
        return false;
    // The same line-break rules Qt lays text out by.
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text.data(), text.size());
    qsizetype last = 0;
    for (qsizetype at = breaks.toNextBoundary(); at != -1; at = breaks.toNextBoundary()) {
        if (at - last > kLongestWrappedRun)
            return true;
        last = at;
    }
    return text.size() - last > kLongestWrappedRun;
}

QTextOption::WrapMode NotesWrapMode(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.length() > kLongestWrappedRun && HasUnbreakableRun(block.text()))
            return QTextOption::WrapAnywhere;
    }
    return QTextOption::WrapAtWordBoundaryOrAnywhere;
}

void SetWrapMode(QTextDocument *document, QTextOption::WrapMode mode)
{
    QTextOption option = document->defaultTextOption();
    if (option.wrapMode() == mode)
        return;
    option.setWrapMode(mode);
    document->setDefaultTextOption(option);
}

void LayOutAsNotesBox(QTextDocument *document, qreal dpi)
{
    const qreal boxWidth = qRound(kNotesBoxWidthTwips * dpi / 1440.0);
    document->setTextWidth(boxWidth - kNotesBoxChromePixels);
    SetNotesPage(document);
    FinishLayout(document);
}

void FinishLayout(QTextDocument *document)
{
    // Qt lays a document out a step at a time, and every step walks all the
    // tables of the document. Asked to draw down to a height (or to hit-test
    // a point there), it doubles its steps up to 200,000 characters and keeps
    // that size; asked for the end or for a block, it takes steps of a
    // thousand. So drawing comes first, into nothing, as far down as the
    // notes' page reaches. The first block makes the layout start.
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    layout->blockBoundingRect(document->firstBlock());
    QImage nowhere(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&nowhere);
    QAbstractTextDocumentLayout::PaintContext far;
    far.clip = QRectF(0, kNotesPageHeight - 1, 1, 1);
    layout->draw(&painter, far);
    layout->documentSize();
}

NotesHeight EstimatedNotesHeight(const QTextDocument &document)
{
    const qreal defaultPoints
        = document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 12;
    const qreal width = TextWidthAt96Dpi();
    NotesHeight height;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const qreal paragraph = ParagraphPixels(block, defaultPoints, width);
        height.tallestParagraph = std::max(height.tallestParagraph, paragraph);
        // An empty paragraph still takes a line.
        height.total += std::max(paragraph, defaultPoints * kPixelsPerPoint * 1.5);
    }
    return height;
}

void SetNotesPage(QTextDocument *document)
{
    if (document->pageSize().height() != kNotesPageHeight)
        document->setPageSize(QSizeF(document->pageSize().width(), kNotesPageHeight));
}

void FitTabStops(QTextDocument *document, qreal width)
{
    const QTextFrame *root = document->rootFrame();
    const qreal body = width - 2 * document->documentMargin();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        QList<QTextOption::Tab> tabs = format.tabPositions();
        if (tabs.isEmpty() || document->frameAt(block.position()) != root)
            continue;
        const qreal end = body - format.leftMargin() - format.rightMargin() - format.textIndent();
        QList<TabLeaderStop> leaders = TabLeaders(format);
        bool moved = false;
        for (QTextOption::Tab &tab : tabs) {
            if (tab.type == QTextOption::LeftTab || tab.position <= end || end <= 0)
                continue;
            for (TabLeaderStop &leader : leaders) {
                if (qFuzzyCompare(leader.position, tab.position))
                    leader.position = end;
            }
            tab.position = end;
            moved = true;
        }
        if (!moved)
            continue;
        format.setTabPositions(tabs);
        SetTabLeaders(format, leaders);
        QTextCursor(block).setBlockFormat(format);
    }
}
