#include "notes/notelayout.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextFragment>

#include <QTextDocument>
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
        // at least one line per character wider than the box.
        const qreal perCharacter = std::min<qreal>(1, pixels / width);
        height += fragment.length() * perCharacter * LineHeight(block.blockFormat(), pixels);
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
    FinishLayout(document);
}

void FinishLayout(QTextDocument *document)
{
    // Qt lays a document out a step at a time, and every step walks all the
    // tables of the document. Asked for a height, it doubles its steps up to
    // 200,000 characters and keeps that size; asked for the end or for a
    // block, it takes steps of a thousand. So the height comes first: as far
    // down as its fixed-point coordinates reach.
    constexpr qreal kFarDown = 30e6;
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    layout->hitTest(QPointF(0, kFarDown), Qt::FuzzyHit);
    layout->documentSize();
}

qreal TallestParagraphPixels(const QTextDocument &document)
{
    const qreal defaultPoints
        = document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 12;
    const qreal width = TextWidthAt96Dpi();
    qreal tallest = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        tallest = std::max(tallest, ParagraphPixels(block, defaultPoints, width));
    return tallest;
}
