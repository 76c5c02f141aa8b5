#include "notes/rtf/document/rtfparagraphedges.h"

#include "notes/rtf/document/fontmetrics.h"
#include "notes/rtf/document/paragraphborders.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/document/tabmarks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include <utility>
#include <vector>

void RtfEmptyLine::Shape(QTextCursor &cursor, const QTextCharFormat &mark, bool afterTable)
{
    cursor.setBlockCharFormat(mark);
    const qreal natural = QtLineHeight(mark.font().resolve(cursor.document()->defaultFont()));
    QTextBlockFormat block = cursor.blockFormat();
    qreal line = natural;
    if (block.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        line = natural * block.lineHeight() / 100;
    else if (block.lineHeightType() == QTextBlockFormat::FixedHeight)
        line = block.lineHeight();
    else if (block.lineHeightType() == QTextBlockFormat::MinimumHeight)
        line = std::max(natural, block.lineHeight());
    m_line = Line {cursor.block().position(), line, afterTable};
}

void RtfEmptyLine::Place(QTextDocument *document, bool beforeTable)
{
    const std::optional<Line> empty = std::exchange(m_line, std::nullopt);
    if (!empty || (!beforeTable && !empty->afterTable))
        return;
    QTextCursor at(document->findBlock(empty->position));
    QTextBlockFormat block = at.blockFormat();
    if (beforeTable) {
        // Its space after too counts only as space before.
        block.setTopMargin(block.topMargin() + empty->pixels + block.bottomMargin());
        block.setBottomMargin(0);
    } else {
        block.setBottomMargin(block.bottomMargin() + empty->pixels);
    }
    at.setBlockFormat(block);
}

// Looked at once a paragraph, when it ends.
bool DropStopsOfManyTabs(QTextCursor &cursor)
{
    const QTextBlock block = cursor.block();
    QTextBlockFormat format = block.blockFormat();
    if (!format.hasProperty(QTextFormat::TabPositions)
        || block.text().count(u'\t') <= RtfLimit::kMostTabsWithStops)
        return false;
    // The leaders belong to the stops.
    format.clearProperty(QTextFormat::TabPositions);
    ClearTabLeaders(format);
    cursor.setBlockFormat(format);
    return true;
}

void DropSpaceAfter(QTextCursor &cursor)
{
    QTextBlockFormat format = cursor.blockFormat();
    if (format.bottomMargin() == 0)
        return;
    format.setBottomMargin(0);
    cursor.setBlockFormat(format);
}

void LeaveBottomBorder(QTextCursor &cursor, const RtfParaFormat &next)
{
    const qreal reach = TwipsToDocumentPixels(BorderReachTwips(next.borders[size_t(RtfParaBorder::Bottom)]));
    if (reach == 0)
        return;
    QTextBlockFormat format = cursor.blockFormat();
    format.setBottomMargin(std::max<qreal>(0, format.bottomMargin() - reach));
    cursor.setBlockFormat(format);
}

void SpaceBelowTable(QTextTable *table, qreal pixels)
{
    if (!table)
        return;
    QTextTableFormat format = table->format();
    if (format.bottomMargin() == pixels)
        return;
    format.setBottomMargin(pixels);
    table->setFormat(format);
}

void MoveIntoCell(QTextCursor &cursor, int start, bool afterBreak, RtfTableLayout &table)
{
    const QTextBlock block = cursor.block();
    std::vector<std::pair<QString, QTextCharFormat>> moved;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() >= start)
            moved.emplace_back(fragment.text(), fragment.charFormat());
    }
    cursor.setPosition(afterBreak ? start - 1 : start, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    table.EnterLevel(1);
    for (const auto &[text, format] : moved) {
        if (format.isImageFormat())
            table.AppendImage(format.toImageFormat());
        else
            table.AppendText(text, format);
    }
}
