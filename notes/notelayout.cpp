#include "notes/notelayout.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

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

void PrepareForNotesBox(QTextDocument *document, const QFont &font)
{
    document->setDefaultFont(font);
    SetWrapMode(document, NotesWrapMode(*document));
}

void LayOutAsNotesBox(QTextDocument *document, qreal dpi)
{
    const qreal boxWidth = qRound(kNotesBoxWidthTwips * dpi / 1440.0);
    document->setTextWidth(boxWidth - kNotesBoxChromePixels);
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    layout->blockBoundingRect(document->lastBlock());
    layout->documentSize();
}
