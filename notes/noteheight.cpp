#include "notes/noteheight.h"

#include "notes/notelayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kPixelsPerPoint = 96.0 / 72.0;

qreal BoxTextWidthAt96Dpi()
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

// What the estimate needs of a paragraph.
struct Paragraph
{
    QTextBlockFormat format;
    qreal lineWidth = 1;
    bool ownStops = false;
    qreal defaultTabs = 80;
    qreal defaultPoints = 12;
};

// The box's text width, or that of the block's table cell: the fixed
// widths of the columns it spans less its padding. Qt widens a fixed column
// only to fit what cannot break, which makes fewer lines.
qreal ContainerWidth(const QTextBlock &block)
{
    const auto *table = qobject_cast<const QTextTable *>(block.document()->frameAt(block.position()));
    const QTextTableCell cell = table ? table->cellAt(block.position()) : QTextTableCell();
    if (!cell.isValid())
        return BoxTextWidthAt96Dpi();
    const QList<QTextLength> columns = table->format().columnWidthConstraints();
    qreal width = 0;
    for (int column = cell.column(); column < cell.column() + cell.columnSpan(); ++column) {
        if (column >= columns.size() || columns[column].type() != QTextLength::FixedLength)
            return BoxTextWidthAt96Dpi();
        width += columns[column].rawValue();
    }
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    return width - std::max<qreal>(0, format.leftPadding()) - std::max<qreal>(0, format.rightPadding());
}

// The block's container's width less the paragraph's margins and indents;
// a line holds at least one character however narrow it is.
qreal LineWidth(const QTextBlock &block, const QTextBlockFormat &format)
{
    qreal indents = format.indent();
    if (const QTextList *list = block.textList())
        indents += list->format().indent();
    const qreal taken = std::max<qreal>(0, format.leftMargin()) + std::max<qreal>(0, format.rightMargin())
        + std::max<qreal>(0, format.textIndent()) + indents * block.document()->indentWidth();
    return std::max<qreal>(1, ContainerWidth(block) - taken);
}

qreal FontPixels(const QTextCharFormat &format, qreal defaultPoints)
{
    const qreal points
        = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : defaultPoints;
    return std::max<qreal>(points, 1) * kPixelsPerPoint;
}

// Lines that `count` characters of `advance` pixels each fill.
qreal Lines(qsizetype count, qreal advance, qreal lineWidth)
{
    if (count == 0)
        return 0;
    return qreal(count) / std::max<qreal>(1, std::floor(lineWidth / std::max<qreal>(advance, 1e-3)));
}

struct Characters
{
    qsizetype narrow = 0; // Latin, Greek, Cyrillic and the like
    qsizetype wide = 0;
    qsizetype spaces = 0;
    qsizetype tabs = 0;
    qsizetype lineBreaks = 0;
};

Characters Count(const QString &text)
{
    Characters count;
    for (const QChar c : text) {
        if (c == u'\t')
            ++count.tabs;
        else if (c == QChar::LineSeparator)
            ++count.lineBreaks;
        else if (c == u' ')
            ++count.spaces;
        else if (c.unicode() >= 0x0500)
            ++count.wide;
        else
            ++count.narrow;
    }
    return count;
}

// A fragment's lines as the estimate counts them, the most it could take
// however its words wrap, and the height of one.
struct FragmentLineCount
{
    qreal likely = 0;
    qreal most = 0;
    qreal lineHeight = 0;
};

// At most as many lines as words, beside what the characters fill at the
// widest a Latin letter is (W, an em dash).
constexpr qreal kWidestLetterEms = 1.2;

FragmentLineCount FragmentLines(const QTextFragment &fragment, const Paragraph &paragraph)
{
    const QTextCharFormat format = fragment.charFormat();
    const qreal pixels = FontPixels(format, paragraph.defaultPoints);
    const qreal lineHeight = LineHeight(paragraph.format, pixels);
    if (format.isImageFormat()) {
        const auto pictures = qreal(fragment.length());
        return {pictures, pictures, std::max(lineHeight, format.toImageFormat().height())};
    }

    qreal scale = format.fontStretch() > 100 ? format.fontStretch() / 100.0 : 1;
    qreal spacing = 0;
    if (format.fontLetterSpacingType() == QFont::AbsoluteSpacing)
        spacing = std::max<qreal>(0, format.fontLetterSpacing());
    else if (format.hasProperty(QTextFormat::FontLetterSpacing))
        scale *= std::max<qreal>(100, format.fontLetterSpacing()) / 100;
    const qreal wordSpacing = std::max<qreal>(0, format.fontWordSpacing());
    const qreal width = paragraph.lineWidth;
    const Characters count = Count(fragment.text());
    const qreal tabs
        = paragraph.ownStops ? qreal(count.tabs) : Lines(count.tabs, paragraph.defaultTabs, width);
    const auto breaks = qreal(count.lineBreaks);
    const qreal likely = Lines(count.narrow, 0.6 * pixels * scale + spacing, width)
        + Lines(count.wide, pixels * scale + spacing, width)
        + Lines(count.spaces, 0.6 * pixels * scale + spacing + wordSpacing, width) + tabs + breaks;
    const auto characters = qreal(count.narrow + count.wide + count.spaces);
    const qreal widest = kWidestLetterEms * pixels * scale + spacing + wordSpacing;
    const qreal most = qreal(count.spaces + count.tabs) + breaks + 1 + characters * widest / width;
    return {likely, most, lineHeight};
}

struct ParagraphHeight
{
    qreal likely = 0;
    qreal most = 0;
};

ParagraphHeight ParagraphPixels(const QTextBlock &block, qreal defaultPoints)
{
    Paragraph paragraph;
    paragraph.format = block.blockFormat();
    paragraph.lineWidth = LineWidth(block, paragraph.format);
    paragraph.ownStops = paragraph.format.hasProperty(QTextFormat::TabPositions);
    paragraph.defaultTabs = std::max<qreal>(1, block.document()->defaultTextOption().tabStopDistance());
    paragraph.defaultPoints = defaultPoints;
    ParagraphHeight height;
    // An empty paragraph is a line of its mark's font.
    qreal tallestLine = LineHeight(paragraph.format, FontPixels(block.charFormat(), defaultPoints));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const FragmentLineCount lines = FragmentLines(it.fragment(), paragraph);
        height.likely += lines.likely * lines.lineHeight;
        height.most += lines.most * lines.lineHeight;
        tallestLine = std::max(tallestLine, lines.lineHeight);
    }
    const qreal around = std::max<qreal>(0, paragraph.format.topMargin())
        + std::max<qreal>(0, paragraph.format.bottomMargin());
    return {std::max(height.likely, tallestLine) + around, std::max(height.most, tallestLine) + around};
}

} // namespace

NotesHeight EstimatedNotesHeight(const QTextDocument &document)
{
    NotesHeightTally tally(document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        tally.Add(block);
    return tally.Height();
}

NotesHeightTally::NotesHeightTally(const QTextDocument &document)
    : m_defaultPoints(document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 12)
{ }

bool NotesHeightTally::Add(const QTextBlock &paragraph)
{
    const ParagraphHeight pixels = ParagraphPixels(paragraph, m_defaultPoints);
    m_height.tallestParagraph = std::max(m_height.tallestParagraph, pixels.likely);
    m_height.total += pixels.likely;
    m_height.most += pixels.most;
    return FitsTheBox(m_height);
}

bool FitsTheBox(const NotesHeight &height)
{
    return height.tallestParagraph <= kTallestParagraphPixels && height.total <= kTallestNotesPixels;
}
