#include "notes/noteheight.h"

#include "notes/notesbox.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr qreal kPixelsPerPoint = 96.0 / 72.0;

qreal BoxTextWidthAt96Dpi()
{
    return qRound(kNotesBoxWidthTwips / 15.0) - kNotesBoxChromePixels;
}

// A paragraph's line spacing, read once for all its fragments.
struct LineSpacing
{
    int type = QTextBlockFormat::SingleHeight;
    qreal value = 0;

    explicit LineSpacing(const QTextBlockFormat &format)
        : type(format.lineHeightType())
        , value(format.lineHeight())
    { }
};

qreal LineHeight(const LineSpacing &spacing, qreal fontPixels)
{
    const qreal natural = 1.5 * fontPixels;
    switch (spacing.type) {
    case QTextBlockFormat::ProportionalHeight:
        return natural * std::max<qreal>(spacing.value, 100) / 100;
    case QTextBlockFormat::FixedHeight:
        return std::max<qreal>(spacing.value, 1);
    case QTextBlockFormat::MinimumHeight:
        return std::max(natural, spacing.value);
    default:
        return natural;
    }
}

// What the estimate needs of a paragraph.
struct Paragraph
{
    QTextBlockFormat format;
    LineSpacing spacing {format};
    qreal lineWidth = 1;
    bool ownStops = false;
    qreal defaultTabs = 80;
    qreal defaultPoints = 12;
};

// A table cell's text width: the fixed widths of the columns it spans less
// its padding, or the box's where a column has none. Qt widens a fixed
// column only to fit what cannot break, which makes fewer lines.
qreal CellTextWidth(const QTextTable &table, const QTextTableCell &cell)
{
    const QList<QTextLength> columns = table.format().columnWidthConstraints();
    qreal width = 0;
    for (int column = cell.column(); column < cell.column() + cell.columnSpan(); ++column) {
        if (column >= columns.size() || columns[column].type() != QTextLength::FixedLength)
            return BoxTextWidthAt96Dpi();
        width += columns[column].rawValue();
    }
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    return width - std::max<qreal>(0, format.leftPadding()) - std::max<qreal>(0, format.rightPadding());
}

// The width of the block's container (the box, or its cell) less the
// paragraph's margins and indents; a line holds at least one character
// however narrow it is.
qreal LineWidth(const QTextBlock &block, const QTextBlockFormat &format, qreal containerWidth)
{
    qreal indents = format.indent();
    if (const QTextList *list = block.textList())
        indents += list->format().indent();
    const qreal taken = std::max<qreal>(0, format.leftMargin()) + std::max<qreal>(0, format.rightMargin())
        + std::max<qreal>(0, format.textIndent()) + indents * block.document()->indentWidth();
    return std::max<qreal>(1, containerWidth - taken);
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

Characters Count(QStringView text)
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

} // namespace

// What a character format gives the estimate, the same for every fragment
// in it: measured once a format, as a note of a million runs has few.
struct NotesCharMeasure
{
    bool known = false;
    bool picture = false;
    qreal pictureHeight = 0;
    qreal pixels = 0; // the font's height
    qreal scale = 1; // of each character's advance
    qreal spacing = 0; // added to each character's advance
    qreal wordSpacing = 0;
};

namespace {

NotesCharMeasure MeasureOf(const QTextCharFormat &format, qreal defaultPoints)
{
    NotesCharMeasure measure;
    measure.known = true;
    measure.pixels = FontPixels(format, defaultPoints);
    if (format.isImageFormat()) {
        measure.picture = true;
        measure.pictureHeight = format.toImageFormat().height();
        return measure;
    }
    measure.scale = format.fontStretch() > 100 ? format.fontStretch() / 100.0 : 1;
    if (format.fontLetterSpacingType() == QFont::AbsoluteSpacing)
        measure.spacing = std::max<qreal>(0, format.fontLetterSpacing());
    else if (format.hasProperty(QTextFormat::FontLetterSpacing))
        measure.scale *= std::max<qreal>(100, format.fontLetterSpacing()) / 100;
    measure.wordSpacing = std::max<qreal>(0, format.fontWordSpacing());
    return measure;
}

// The measure of a fragment's format, from `known` (by the format's index
// in its document) where it was measured before.
const NotesCharMeasure &MeasureOf(const QTextFragment &fragment, qreal defaultPoints,
                                  std::vector<NotesCharMeasure> &known)
{
    const auto index = size_t(std::max(0, fragment.charFormatIndex()));
    if (index >= known.size())
        known.resize(index + 1);
    if (!known[index].known)
        known[index] = MeasureOf(fragment.charFormat(), defaultPoints);
    return known[index];
}

// `text`: the fragment's text.
FragmentLineCount FragmentLines(QStringView text, const NotesCharMeasure &measure, const Paragraph &paragraph)
{
    const qreal pixels = measure.pixels;
    const qreal lineHeight = LineHeight(paragraph.spacing, pixels);
    if (measure.picture) {
        const auto pictures = qreal(text.size());
        return {pictures, pictures, std::max(lineHeight, measure.pictureHeight)};
    }
    const qreal scale = measure.scale;
    const qreal spacing = measure.spacing;
    const qreal wordSpacing = measure.wordSpacing;
    const qreal width = paragraph.lineWidth;
    const Characters count = Count(text);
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

std::atomic<qint64> g_estimatedParagraphs {0};

ParagraphHeight ParagraphPixels(const QTextBlock &block, qreal defaultPoints, qreal containerWidth,
                                std::vector<NotesCharMeasure> &measures)
{
    ++g_estimatedParagraphs;
    Paragraph paragraph {block.blockFormat()};
    paragraph.lineWidth = LineWidth(block, paragraph.format, containerWidth);
    paragraph.ownStops = paragraph.format.hasProperty(QTextFormat::TabPositions);
    paragraph.defaultTabs = std::max<qreal>(1, block.document()->defaultTextOption().tabStopDistance());
    paragraph.defaultPoints = defaultPoints;
    ParagraphHeight height;
    // An empty paragraph is a line of its mark's font.
    qreal tallestLine = LineHeight(paragraph.spacing, FontPixels(block.charFormat(), defaultPoints));
    // The fragments' texts follow one another in the block's.
    const QString text = block.text();
    qsizetype at = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const qsizetype length = std::min<qsizetype>(fragment.length(), text.size() - at);
        const FragmentLineCount lines = FragmentLines(
            QStringView(text).sliced(at, length), MeasureOf(fragment, defaultPoints, measures), paragraph);
        at += length;
        height.likely += lines.likely * lines.lineHeight;
        height.most += lines.most * lines.lineHeight;
        tallestLine = std::max(tallestLine, lines.lineHeight);
    }
    const qreal around = std::max<qreal>(0, paragraph.format.topMargin())
        + std::max<qreal>(0, paragraph.format.bottomMargin());
    return {std::max(height.likely, tallestLine) + around, std::max(height.most, tallestLine) + around};
}

// Rows stand one below another, each as tall as its tallest cell: a cell's
// paragraphs and nested tables one below another, its padding and its
// borders. Cells that span rows need the rows' sum to hold them: the last
// row a cell spans takes what is missing. Row heights (\trrh) show as the
// cells' padding, which counts like the rest.
class TableHeight
{
public:
    TableHeight(qreal defaultPoints, NotesHeight &height, std::vector<NotesCharMeasure> &measures)
        : m_defaultPoints(defaultPoints)
        , m_height(height)
        , m_measures(measures)
    { }

    ParagraphHeight Paragraph(const QTextBlock &block, qreal containerWidth = BoxTextWidthAt96Dpi())
    {
        const ParagraphHeight pixels = ParagraphPixels(block, m_defaultPoints, containerWidth, m_measures);
        m_height.tallestParagraph = std::max(m_height.tallestParagraph, pixels.likely);
        return pixels;
    }

    ParagraphHeight Table(const QTextTable &table)
    {
        const QTextTableFormat format = table.format();
        const int rows = table.rows();
        std::vector<ParagraphHeight> row(size_t(std::max(rows, 0)));
        std::vector<std::pair<QTextTableCell, ParagraphHeight>> spanning;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                const ParagraphHeight pixels = Cell(table, cell);
                if (cell.rowSpan() > 1) {
                    spanning.emplace_back(cell, pixels);
                } else {
                    row[size_t(r)].likely = std::max(row[size_t(r)].likely, pixels.likely);
                    row[size_t(r)].most = std::max(row[size_t(r)].most, pixels.most);
                }
            }
        }
        FitSpanningCells(spanning, row);
        const qreal frame = std::max<qreal>(0, format.topMargin()) + std::max<qreal>(0, format.bottomMargin())
            + 2 * (std::max<qreal>(0, format.border()) + std::max<qreal>(0, format.padding()))
            + (rows + 1) * std::max<qreal>(0, format.cellSpacing());
        ParagraphHeight height {frame, frame};
        for (const ParagraphHeight &pixels : row) {
            height.likely += pixels.likely;
            height.most += pixels.most;
        }
        return height;
    }

    // Paragraphs, tables and other frames one below another, from `it` to
    // the end of its frame or cell.
    ParagraphHeight Flow(QTextFrame::iterator it, qreal width)
    {
        ParagraphHeight height;
        for (; !it.atEnd(); ++it) {
            ParagraphHeight part;
            const QTextFrame *frame = it.currentFrame();
            if (const auto *nested = qobject_cast<const QTextTable *>(frame))
                part = Table(*nested);
            else if (frame)
                part = Flow(frame->begin(), width);
            else
                part = Paragraph(it.currentBlock(), width);
            height.likely += part.likely;
            height.most += part.most;
        }
        return height;
    }

private:
    ParagraphHeight Cell(const QTextTable &table, const QTextTableCell &cell)
    {
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        const QTextTableFormat tableFormat = table.format();
        const auto side = [&](QTextFormat::Property padding, QTextFormat::Property border) {
            const qreal pad
                = format.hasProperty(padding) ? format.doubleProperty(padding) : tableFormat.cellPadding();
            const qreal line
                = format.hasProperty(border) ? format.doubleProperty(border) : tableFormat.border();
            return std::max<qreal>(0, pad) + std::max<qreal>(0, line);
        };
        const qreal around = side(QTextFormat::TableCellTopPadding, QTextFormat::TableCellTopBorder)
            + side(QTextFormat::TableCellBottomPadding, QTextFormat::TableCellBottomBorder);
        const ParagraphHeight content = Flow(cell.begin(), CellTextWidth(table, cell));
        return {around + content.likely, around + content.most};
    }

    static void FitSpanningCells(const std::vector<std::pair<QTextTableCell, ParagraphHeight>> &spanning,
                                 std::vector<ParagraphHeight> &row)
    {
        if (spanning.empty())
            return;
        // The rows' heights above each row, before any spanning cell counts.
        std::vector<ParagraphHeight> above(row.size() + 1);
        for (size_t r = 0; r < row.size(); ++r) {
            above[r + 1].likely = above[r].likely + row[r].likely;
            above[r + 1].most = above[r].most + row[r].most;
        }
        for (const auto &[cell, pixels] : spanning) {
            const auto first = size_t(cell.row());
            const size_t end = std::min(row.size(), first + size_t(cell.rowSpan()));
            ParagraphHeight &last = row[end - 1];
            last.likely += std::max<qreal>(0, pixels.likely - (above[end].likely - above[first].likely));
            last.most += std::max<qreal>(0, pixels.most - (above[end].most - above[first].most));
        }
    }

    qreal m_defaultPoints;
    NotesHeight &m_height;
    std::vector<NotesCharMeasure> &m_measures;
};

} // namespace

qint64 EstimatedParagraphs()
{
    return g_estimatedParagraphs.load();
}

NotesHeight EstimatedNotesHeight(const QTextDocument &document)
{
    NotesHeightTally tally(document);
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (const auto *table = qobject_cast<const QTextTable *>(it.currentFrame()))
            tally.Add(*table);
        else if (const QTextFrame *frame = it.currentFrame())
            tally.Add(*frame);
        else
            tally.Add(it.currentBlock());
    }
    return tally.Height();
}

NotesHeightTally::NotesHeightTally(const QTextDocument &document)
    : m_defaultPoints(document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 12)
{ }

NotesHeightTally::~NotesHeightTally() = default;

bool NotesHeightTally::Add(const QTextBlock &paragraph)
{
    const ParagraphHeight pixels = TableHeight(m_defaultPoints, m_height, m_measures).Paragraph(paragraph);
    m_height.total += pixels.likely;
    m_height.most += pixels.most;
    return FitsTheBox(HeightSoFar());
}

bool NotesHeightTally::Add(const QTextFrame &frame)
{
    const ParagraphHeight pixels
        = TableHeight(m_defaultPoints, m_height, m_measures).Flow(frame.begin(), BoxTextWidthAt96Dpi());
    m_height.total += pixels.likely;
    m_height.most += pixels.most;
    return FitsTheBox(m_height);
}

bool NotesHeightTally::Add(const QTextTable &table)
{
    const ParagraphHeight pixels = TableHeight(m_defaultPoints, m_height, m_measures).Table(table);
    m_height.total += pixels.likely;
    m_height.most += pixels.most;
    return FitsTheBox(m_height);
}

// The least a table takes, without a look at its text: each row as tall as
// its tallest cell's padding, which holds the row's own height. Cheap, and
// sound while the table's frames are not yet known to its document.
bool NotesHeightTally::AddAtLeast(const QTextTable &table)
{
    for (int r = 0; r < table.rows(); ++r) {
        qreal row = 0;
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() != r || cell.rowSpan() != 1)
                continue;
            const QTextTableCellFormat format = cell.format().toTableCellFormat();
            row = std::max(
                row, std::max<qreal>(0, format.topPadding()) + std::max<qreal>(0, format.bottomPadding()));
        }
        m_tablesAtLeast += row;
    }
    return FitsTheBox(HeightSoFar());
}

NotesHeight NotesHeightTally::HeightSoFar() const
{
    NotesHeight sure = m_height;
    sure.total += m_tablesAtLeast;
    sure.most += m_tablesAtLeast;
    return sure;
}

bool FitsTheBox(const NotesHeight &height)
{
    return height.tallestParagraph <= kTallestParagraphPixels && height.total <= kTallestNotesPixels;
}
