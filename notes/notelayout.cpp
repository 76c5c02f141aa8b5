#include "notes/notelayout.h"

#include "notes/layoutcost.h"
#include "notes/rtf/document/rtftabstops.h"
#include "notes/rtf/document/tabmarks.h"

#include <QSet>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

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

bool NeedsNotesPage(const NotesHeight &estimated, const QTextDocument &notes)
{
    constexpr qreal kLeastShareOfRealHeight = 0.9;
    if (estimated.total / kLeastShareOfRealHeight > kTallestPagelessPixels)
        return true;
    return estimated.most > kTallestPagelessPixels && TablesCost(notes) <= kTablesCheapUnderAPage;
}

bool PasteNeedsNotesPage(const NotesHeight &pasted, qreal laidOut)
{
    return laidOut + pasted.most > kTallestPagelessPixels;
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
    // Paragraphs share their formats, and a format of many stops takes long
    // to read: one found to fit is not read again.
    QSet<int> fitting;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (fitting.contains(block.blockFormatIndex()))
            continue;
        QTextBlockFormat format = block.blockFormat();
        if (!format.hasProperty(QTextFormat::TabPositions) || document->frameAt(block.position()) != root)
            continue;
        QList<QTextOption::Tab> tabs = format.tabPositions();
        const qreal end = body - format.leftMargin() - format.rightMargin() - format.textIndent();
        QList<TabLeaderStop> leaders = TabLeaders(format);
        bool moved = false;
        for (QTextOption::Tab &tab : tabs) {
            if (IsLeftStop(tab) || tab.position <= end || end <= 0)
                continue;
            for (TabLeaderStop &leader : leaders) {
                if (qFuzzyCompare(leader.position, tab.position))
                    leader.position = end;
            }
            tab.position = end;
            moved = true;
        }
        if (!moved) {
            fitting.insert(block.blockFormatIndex());
            continue;
        }
        format.setTabPositions(tabs);
        SetTabLeaders(format, leaders);
        QTextCursor(block).setBlockFormat(format);
    }
}
