#include "notes/rtf/document/tables/rtftablegrid.h"

#include "notes/rtf/document/fontmetrics.h"
#include "notes/rtf/document/paragraphborders.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/document/tables/rtfturnedcell.h"
#include "notes/rtf/document/turnedtext.h"

#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

using Merge = RtfCellDefinition::Merge;

constexpr int kDefaultCellTwips = 1440;
// Edges of different rows closer than this are one column edge: writers
// round cell widths differently from row to row.
constexpr int kSnapTwips = 20;

QTextFrameFormat::BorderStyle QtBorderStyle(RtfBorder::Style style)
{
    switch (style) {
    case RtfBorder::Style::None:
        return QTextFrameFormat::BorderStyle_None;
    case RtfBorder::Style::Single:
    case RtfBorder::Style::Thick:
    case RtfBorder::Style::Shadow:
        return QTextFrameFormat::BorderStyle_Solid;
    case RtfBorder::Style::Double:
        return QTextFrameFormat::BorderStyle_Double;
    case RtfBorder::Style::Dotted:
        return QTextFrameFormat::BorderStyle_Dotted;
    case RtfBorder::Style::Dashed:
        return QTextFrameFormat::BorderStyle_Dashed;
    }
    return QTextFrameFormat::BorderStyle_None;
}

// The drawn width in pixels: a line without a width is the thinnest one a
// screen shows, a double line is two lines and the space between them.
qreal BorderPixels(const RtfBorder &given)
{
    const RtfBorder border = ShownBorder(given);
    if (border.style == RtfBorder::Style::None)
        return 0;
    // A line of the file is drawn however thin it is: at least one pixel.
    qreal pixels = qMax<qreal>(TwipsToDocumentPixels(border.width), 1.0);
    if (border.style == RtfBorder::Style::Thick)
        pixels *= 2;
    else if (border.style == RtfBorder::Style::Double)
        pixels = qMax<qreal>(3 * pixels, 3);
    return pixels;
}

// A cell of the table's grid: where it stands and what it holds.
struct GridCell
{
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    const RtfRowDefinition *rowDefinition = nullptr;
    const RtfCellDefinition *definition = nullptr; // null: no cell of the file, the row leaves a gap
    const RtfCellContent *content = nullptr; // null: nothing to fill in
    int more = -1; // content merged into this cell: an index into the builder's list
    int paragraphs = 1; // what the cell holds, merged content included
    TextTurn turn = TextTurn::None; // the text's, where it can be turned (CanTurn)
    qreal turnedLength = 0; // where turned text breaks, in pixels
};

// The edges of one row's cells, in twips, left to right.
std::vector<int> RowEdges(const RtfRowDefinition &definition, size_t cells)
{
    std::vector<int> edges;
    edges.reserve(cells + 1);
    int edge = std::clamp(definition.left, -RtfLimit::kMaxRowTwips, RtfLimit::kMaxRowTwips);
    edges.push_back(edge);
    int width = kDefaultCellTwips;
    for (size_t i = 0; i < cells; ++i) {
        const int previous = edge;
        if (i < definition.cells.size())
            edge = qMax(definition.cells[i].right, edge + 1);
        else
            edge += width; // more cells than \cellx words: as wide as the last
        width = edge - previous;
        edges.push_back(edge);
    }
    return edges;
}

size_t CellCount(const RtfCollectedRow &row)
{
    return std::min(qMax(size_t(row.cells), row.definition->cells.size()), size_t(RtfLimit::kMaxRowCells));
}

const RtfCellDefinition *CellDefinition(const RtfCollectedRow &row, size_t cell)
{
    static const RtfCellDefinition kUndefined;
    return cell < row.definition->cells.size() ? &row.definition->cells[cell] : &kUndefined;
}

bool HoldsContent(const RtfCollectedTable &table, const RtfCellContent &content)
{
    for (qsizetype i = content.first; i < content.end; ++i) {
        const RtfCellOp::Kind kind = table.ops[size_t(i)].kind;
        if (kind == RtfCellOp::Kind::Text || kind == RtfCellOp::Kind::Image || kind == RtfCellOp::Kind::Table)
            return true;
    }
    return false;
}

// The paragraphs a cell's content adds to the cell it goes into.
int ParagraphsIn(const RtfCollectedTable &table, const RtfCellContent *content)
{
    if (!content || !HoldsContent(table, *content))
        return 0;
    int paragraphs = 1;
    for (qsizetype i = content->first; i < content->end; ++i) {
        const RtfCellOp::Kind kind = table.ops[size_t(i)].kind;
        if (kind == RtfCellOp::Kind::NewBlock || kind == RtfCellOp::Kind::Table)
            ++paragraphs;
    }
    return paragraphs;
}

// Qt lays a cell that spans rows out again for each row it spans: a merge
// goes on only while that stays in proportion to the cell's rows and
// paragraphs (see RtfLimit::kMergedCellWorkPerPart).
bool MergeStaysCheap(int rowSpan, int paragraphs)
{
    return qint64(rowSpan) * paragraphs
        <= RtfLimit::kMergedCellWorkPerPart * (rowSpan + paragraphs) + RtfLimit::kMergedCellWorkAllowance;
}

qreal EstimatedTableHeight(const RtfTables &tables, RtfCollectedTable &table, qreal room);
void BuildTables(const RtfTables &tables, QTextCursor &cursor, RtfCollectedTable &table, qreal room,
                 std::vector<QTextTable *> *built);

class TableBuilder
{
public:
    // `room`: the width of the cell a nested table stands in, in pixels; 0
    // for a table in the body.
    TableBuilder(const RtfTables &tables, RtfCollectedTable &table, size_t first, size_t last, qreal room)
        : m_tables(tables)
        , m_table(table)
        , m_rows(table.rows)
        , m_first(first)
        , m_last(last)
        , m_room(room)
    { }

    QTextTable *Build(QTextCursor &cursor);
    // How tall the table will stand once built.
    qreal EstimatedHeight();

private:
    void ComputeColumns();
    int ColumnOf(int edge) const;
    void PlaceCells();
    void FillGaps();
    void FitIntoRoom();
    QTextTableFormat TableFormat() const;
    bool HasBorders() const;
    qreal LeftEdge() const;
    int PaddingTwips(const GridCell &cell, RtfSide side, int fallback) const;
    qreal TextWidth(const GridCell &cell) const;
    void PlanTurn(GridCell &cell) const;
    qreal InnerHeight(const GridCell &cell) const;
    std::pair<qreal, qreal> EdgeSpace(const GridCell &cell) const;
    QTextTableCellFormat CellFormat(const GridCell &cell) const;
    qreal EstimatedContentHeight(const GridCell &cell, qreal width) const;
    RtfBorder BorderOf(const GridCell &cell, RtfSide side) const;
    void Merge(GridCell &into, const RtfCellContent *content);
    void Fill(QTextCursor &cursor, const GridCell &cell);
    void Replay(QTextCursor &cursor, const RtfCellContent &content, const GridCell &cell);
    void SetBorders(QTextTableCellFormat &format, const RtfBorder &top, const RtfBorder &left,
                    const RtfBorder &bottom, const RtfBorder &right) const;

    const RtfTables &m_tables;
    RtfCollectedTable &m_table;
    std::deque<RtfCollectedRow> &m_rows;
    std::vector<std::pair<const RtfCellContent *, int>> m_more; // merged content, and the next
    size_t m_first;
    size_t m_last;
    qreal m_room;
    std::vector<int> m_edges; // the grid's column edges, in twips
    std::vector<GridCell> m_cells; // in the document's order once placed
};

void TableBuilder::ComputeColumns()
{
    std::vector<int> all;
    for (size_t r = m_first; r < m_last; ++r) {
        const std::vector<int> edges = RowEdges(*m_rows[r].definition, CellCount(m_rows[r]));
        all.insert(all.end(), edges.begin(), edges.end());
    }
    std::sort(all.begin(), all.end());
    for (int edge : all) {
        if (m_edges.empty() || edge - m_edges.back() >= kSnapTwips)
            m_edges.push_back(edge);
    }
}

int TableBuilder::ColumnOf(int edge) const
{
    // The nearest grid edge: the grid holds every edge, give or take the snap.
    const auto found = std::lower_bound(m_edges.begin(), m_edges.end(), edge - kSnapTwips + 1);
    return int(std::min(found, m_edges.end() - 1) - m_edges.begin());
}

void TableBuilder::PlaceCells()
{
    // Per grid column: the cell of the row above whose vertical merge goes on.
    std::vector<int> openAbove(m_edges.size(), -1);
    for (size_t r = m_first; r < m_last; ++r) {
        RtfCollectedRow &row = m_rows[r];
        const size_t count = CellCount(row);
        const std::vector<int> edges = RowEdges(*row.definition, count);
        std::vector<int> open(m_edges.size(), -1);
        int end = 0;
        int previous = -1; // the row's last placed cell
        for (size_t i = 0; i < count; ++i) {
            const RtfCellDefinition *definition = CellDefinition(row, i);
            const RtfCellContent *content
                = int(i) < row.cells ? &m_table.cells[size_t(row.firstCell) + i] : nullptr;
            const int start = qMax(ColumnOf(edges[i]), end);
            const int stop = qMax(ColumnOf(edges[i + 1]), start + 1);
            if (stop >= int(m_edges.size())) {
                // Edges snapped together: the cell still gets a column of its own.
                m_edges.push_back(m_edges.back() + kSnapTwips);
                openAbove.resize(m_edges.size(), -1);
                open.resize(m_edges.size(), -1);
            }
            end = stop;
            const int comes = ParagraphsIn(m_table, content);
            if (definition->horizontal == Merge::Next && previous >= 0) {
                GridCell &merged = m_cells[size_t(previous)];
                merged.columnSpan = stop - merged.column;
                merged.paragraphs += comes;
                Merge(merged, content);
                continue;
            }
            const int above = openAbove[size_t(start)];
            if (definition->vertical == Merge::Next && above >= 0
                && m_cells[size_t(above)].columnSpan == stop - start
                && MergeStaysCheap(int(r - m_first) - m_cells[size_t(above)].row + 1,
                                   m_cells[size_t(above)].paragraphs + comes)) {
                GridCell &merged = m_cells[size_t(above)];
                merged.rowSpan = int(r - m_first) - merged.row + 1;
                merged.paragraphs += comes;
                Merge(merged, content);
                open[size_t(start)] = above;
                previous = -1;
                continue;
            }
            m_cells.push_back({int(r - m_first), start, 1, stop - start, row.definition.get(), definition,
                               content, -1, std::max(1, comes)});
            previous = int(m_cells.size()) - 1;
            if (definition->vertical != Merge::None)
                open[size_t(start)] = previous;
        }
        openAbove.swap(open);
    }
}

// Grid places no cell of the file covers get empty cells without borders,
// one per gap in a row, and the cells are put in the document's order.
void TableBuilder::FillGaps()
{
    const int rows = int(m_last - m_first);
    const int columns = int(m_edges.size()) - 1;
    std::vector<char> taken(size_t(rows) * size_t(columns), 0);
    for (const GridCell &cell : m_cells) {
        for (int r = cell.row; r < cell.row + cell.rowSpan && r < rows; ++r) {
            for (int c = cell.column; c < cell.column + cell.columnSpan && c < columns; ++c)
                taken[size_t(r) * size_t(columns) + size_t(c)] = 1;
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (taken[size_t(r) * size_t(columns) + size_t(c)])
                continue;
            int stop = c + 1;
            while (stop < columns && !taken[size_t(r) * size_t(columns) + size_t(stop)])
                ++stop;
            m_cells.push_back(
                {r, c, 1, stop - c, m_rows[m_first + size_t(r)].definition.get(), nullptr, nullptr});
            c = stop - 1;
        }
    }
    std::sort(m_cells.begin(), m_cells.end(), [](const GridCell &a, const GridCell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
}

// A nested table's \cellx count from its cell's left edge. One wider than
// its cell is narrowed to fit it, its columns in proportion: word
// processors let it run on past the cell and the page's edge, where the
// box would show its right-hand columns past its own edge, or not at all.
void TableBuilder::FitIntoRoom()
{
    if (m_room <= 0 || m_edges.empty())
        return;
    const qreal reach = TwipsToDocumentPixels(m_edges.back() - std::min(m_edges.front(), 0));
    if (reach <= m_room)
        return;
    const qreal scale = m_room / reach;
    int previous = 0;
    for (size_t i = 0; i < m_edges.size(); ++i) {
        const int edge = int(std::floor(m_edges[i] * scale));
        m_edges[i] = i == 0 ? edge : std::max(edge, previous + 1);
        previous = m_edges[i];
    }
}

QTextTableFormat TableBuilder::TableFormat() const
{
    QTextTableFormat format;
    // Each cell draws the borders the file gives it; the table draws none.
    // Cells draw borders of their own only where the table collapses its
    // borders, which makes laying it out several times slower: a table
    // without borders does without.
    format.setBorder(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    format.setBorderCollapse(HasBorders());
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setMargin(0);
    const RtfRowDefinition &first = *m_rows[m_first].definition;
    if (first.align != Qt::AlignLeft)
        format.setAlignment(first.align);
    else if (m_edges.front() != 0)
        format.setLeftMargin(LeftEdge());
    QList<QTextLength> widths;
    widths.reserve(qsizetype(m_edges.size()) - 1);
    for (size_t i = 1; i < m_edges.size(); ++i)
        widths.append(
            QTextLength(QTextLength::FixedLength, TwipsToDocumentPixels(m_edges[i] - m_edges[i - 1])));
    format.setColumnWidthConstraints(widths);
    return format;
}

// The table's left edge, from the body's. Left of the body it stands out
// no further than its first cell's padding, which puts that cell's text on
// the body's edge (Word's own \trgaph108\trleft-108): the box has no
// margin to show more.
qreal TableBuilder::LeftEdge() const
{
    const qreal edge = TwipsToDocumentPixels(m_edges.front());
    if (edge >= 0 || m_cells.empty())
        return std::max<qreal>(edge, 0);
    return std::max(edge, -CellFormat(m_cells.front()).leftPadding());
}

bool TableBuilder::HasBorders() const
{
    const auto given = [](const RtfBorder &border) { return border.given; };
    const RtfRowDefinition *previous = nullptr;
    for (size_t r = m_first; r < m_last; ++r) {
        const RtfRowDefinition *row = m_rows[r].definition.get();
        if (row == previous)
            continue;
        previous = row;
        if (std::any_of(row->rowBorders.begin(), row->rowBorders.end(), given))
            return true;
        for (const RtfCellDefinition &cell : row->cells) {
            if (std::any_of(cell.borders.begin(), cell.borders.end(), given))
                return true;
        }
    }
    return false;
}

RtfBorder TableBuilder::BorderOf(const GridCell &cell, RtfSide side) const
{
    const RtfBorder &own = cell.definition->borders[size_t(side)];
    if (own.given)
        return own;
    using Row = RtfRowDefinition::RowBorder;
    const int rows = int(m_last - m_first);
    const int columns = int(m_edges.size()) - 1;
    Row row = Row::Count;
    switch (side) {
    case RtfSide::Top:
        row = cell.row == 0 ? Row::Top : Row::Horizontal;
        break;
    case RtfSide::Bottom:
        row = cell.row + cell.rowSpan >= rows ? Row::Bottom : Row::Horizontal;
        break;
    case RtfSide::Left:
        row = cell.column == 0 ? Row::Left : Row::Vertical;
        break;
    case RtfSide::Right:
        row = cell.column + cell.columnSpan >= columns ? Row::Right : Row::Vertical;
        break;
    }
    return cell.rowDefinition->rowBorders[size_t(row)];
}

// A side's padding: the cell's own, else the row's, else `fallback`.
int TableBuilder::PaddingTwips(const GridCell &cell, RtfSide side, int fallback) const
{
    const auto index = size_t(side);
    if (cell.definition && cell.definition->padding[index] >= 0)
        return cell.definition->padding[index];
    const RtfRowDefinition &row = *cell.rowDefinition;
    return row.padding[index] >= 0 ? row.padding[index] : fallback;
}

// The width a cell's text has, between its padding and side borders.
qreal TableBuilder::TextWidth(const GridCell &cell) const
{
    const int gap = qMax(cell.rowDefinition->gap, 0);
    const int columns = m_edges[size_t(cell.column) + size_t(cell.columnSpan)] - m_edges[size_t(cell.column)];
    qreal width = TwipsToDocumentPixels(columns - PaddingTwips(cell, RtfSide::Left, gap)
                                        - PaddingTwips(cell, RtfSide::Right, gap));
    if (cell.definition)
        width -= BorderPixels(BorderOf(cell, RtfSide::Left)) + BorderPixels(BorderOf(cell, RtfSide::Right));
    return width;
}

// The height the row's definition gives a cell's text, between its padding
// and borders: 0 where the row's height is the content's.
qreal TableBuilder::InnerHeight(const GridCell &cell) const
{
    const RtfRowDefinition &row = *cell.rowDefinition;
    if (row.height == 0 || cell.rowSpan != 1)
        return 0;
    const int padding = PaddingTwips(cell, RtfSide::Top, 0) + PaddingTwips(cell, RtfSide::Bottom, 0);
    const qreal borders = cell.definition
        ? BorderPixels(BorderOf(cell, RtfSide::Top)) + BorderPixels(BorderOf(cell, RtfSide::Bottom))
        : 0;
    return std::max<qreal>(0, TwipsToDocumentPixels(std::abs(row.height) - padding) - borders);
}

// A cell turns its text where the file says and its content can turn: an
// exact row height is where its lines break, else each paragraph has a
// line, as long as a page at most.
void TableBuilder::PlanTurn(GridCell &cell) const
{
    if (!cell.definition || cell.definition->turn == TextTurn::None || !cell.content)
        return;
    if (!CanTurn(m_table, *cell.content))
        return;
    for (int more = cell.more; more >= 0; more = m_more[size_t(more)].second) {
        if (!CanTurn(m_table, *m_more[size_t(more)].first))
            return;
    }
    cell.turn = cell.definition->turn;
    const qreal exact = cell.rowDefinition->height < 0 ? InnerHeight(cell) : 0;
    if (exact > 0) {
        cell.turnedLength = exact;
        return;
    }
    const qreal page = TwipsToDocumentPixels(RtfLimit::kMaxTurnedLineTwips);
    qreal length = TurnedLineLength(m_table, *cell.content, page);
    for (int more = cell.more; more >= 0; more = m_more[size_t(more)].second)
        length = std::max(length, TurnedLineLength(m_table, *m_more[size_t(more)].first, page));
    // Pixels to spare: Qt places glyphs on whole pixels.
    cell.turnedLength = std::ceil(length) + 2;
}

QTextTableCellFormat TableBuilder::CellFormat(const GridCell &cell) const
{
    // What the table gives every cell (no padding) is left unset, so that a
    // cell without borders, shading or padding keeps the format it was made
    // with.
    QTextTableCellFormat format;
    const RtfRowDefinition &row = *cell.rowDefinition;
    const int gap = qMax(row.gap, 0);
    if (const int twips = PaddingTwips(cell, RtfSide::Left, gap))
        format.setLeftPadding(TwipsToDocumentPixels(twips));
    if (const int twips = PaddingTwips(cell, RtfSide::Right, gap))
        format.setRightPadding(TwipsToDocumentPixels(twips));
    // Turned text keeps no space across (HideTurnedParagraph).
    const auto [spaceAbove, spaceBelow]
        = cell.turn != TextTurn::None ? std::pair<qreal, qreal>() : EdgeSpace(cell);
    qreal topPadding = TwipsToDocumentPixels(PaddingTwips(cell, RtfSide::Top, 0)) + spaceAbove;
    qreal bottomPadding = TwipsToDocumentPixels(PaddingTwips(cell, RtfSide::Bottom, 0)) + spaceBelow;
    const RtfBorder top = cell.definition ? BorderOf(cell, RtfSide::Top) : RtfBorder();
    const RtfBorder bottom = cell.definition ? BorderOf(cell, RtfSide::Bottom) : RtfBorder();
    if (cell.turn != TextTurn::None) {
        // Turned text's lines have no height across (HideTurnedParagraph):
        // below them is the room it takes turned, or the row's if taller.
        SetTurnedCell(format, {cell.turn, cell.turnedLength, bottomPadding, cell.definition->verticalAlign});
        bottomPadding += std::max(cell.turnedLength, InnerHeight(cell));
    } else if (row.height != 0 && cell.rowSpan == 1) {
        // Qt knows no row heights: the cell's padding makes up the rest of
        // the row's, below the text or around it as the cell aligns it. An
        // exact height shows as at least that: a cell's text is never cut.
        const qreal room = TwipsToDocumentPixels(std::abs(row.height)) - topPadding - bottomPadding
            - BorderPixels(top) - BorderPixels(bottom) - EstimatedContentHeight(cell, TextWidth(cell));
        if (room > 0) {
            const Qt::Alignment align = cell.definition ? cell.definition->verticalAlign : Qt::AlignTop;
            const qreal above = align == Qt::AlignBottom ? room : align == Qt::AlignVCenter ? room / 2 : 0;
            topPadding += above;
            bottomPadding += room - above;
        }
    }
    if (topPadding > 0)
        format.setTopPadding(topPadding);
    if (bottomPadding > 0)
        format.setBottomPadding(bottomPadding);
    if (!cell.definition)
        return format;
    const RtfBorder left = BorderOf(cell, RtfSide::Left);
    const RtfBorder right = BorderOf(cell, RtfSide::Right);
    if (const QColor shade = cell.definition->shading.Colour(m_tables); shade.isValid())
        format.setBackground(shade);
    if (!top.given && !left.given && !bottom.given && !right.given) {
        // No border at all: nothing to set, none is drawn.
    } else {
        SetBorders(format, top, left, bottom, right);
    }
    if (cell.turn != TextTurn::None) {
        // Its text is drawn where the box finds the cell's top.
    } else if (cell.definition->verticalAlign == Qt::AlignVCenter)
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (cell.definition->verticalAlign == Qt::AlignBottom)
        format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    return format;
}

// The space before a cell's first paragraph and after its last one. Word
// processors keep both inside the cell; Qt lays a frame's first block out
// without its top margin and ends the frame at its last block's text, so
// the cell's padding holds them instead. A nested table has no such space.
std::pair<qreal, qreal> TableBuilder::EdgeSpace(const GridCell &cell) const
{
    qreal above = 0;
    qreal below = 0;
    bool first = true; // still in the cell's first paragraph
    bool texts = false; // and it holds something
    const auto scan = [&](const RtfCellContent &content) {
        for (qsizetype i = content.first; i < content.end; ++i) {
            const RtfCellOp &op = m_table.ops[size_t(i)];
            switch (op.kind) {
            case RtfCellOp::Kind::BlockFormat:
            case RtfCellOp::Kind::NewBlock: {
                const QTextBlockFormat format = m_table.formats[size_t(op.index)].toBlockFormat();
                first = first && op.kind == RtfCellOp::Kind::BlockFormat;
                if (first)
                    above = format.topMargin();
                below = format.bottomMargin();
                break;
            }
            case RtfCellOp::Kind::Table:
                if (first && !texts)
                    above = 0;
                first = false;
                below = 0;
                break;
            case RtfCellOp::Kind::Text:
            case RtfCellOp::Kind::Image:
                texts = true;
                break;
            }
        }
    };
    if (!cell.content)
        return {0, 0};
    scan(*cell.content);
    for (int more = cell.more; more >= 0; more = m_more[size_t(more)].second) {
        first = false;
        below = 0; // the merged content's own paragraph, of no format
        scan(*m_more[size_t(more)].first);
    }
    return {above, below};
}

// The height of a cell's text before it is laid out, `width` pixels wide:
// each paragraph's lines (one more for each line break, and as many as its
// text fills at its fonts' widths), each as tall as its tallest font, and
// its pictures' heights beyond a line. Of line spacing only a proportional
// height counts, which also scales single lines to the font's own height.
qreal TableBuilder::EstimatedContentHeight(const GridCell &cell, qreal width) const
{
    qreal height = 0;
    qreal line = 0; // the paragraph's tallest font's line
    qreal descent = 0; // and its deepest descent
    qreal advance = 0; // what its text fills
    int breaks = 0;
    qreal spacing = 1; // a proportional line height's share
    std::vector<qreal> pictures;
    bool afterTable = false; // a nested table came since the last paragraph
    const auto spacingOf = [](const QTextBlockFormat &format) {
        return format.lineHeightType() == QTextBlockFormat::ProportionalHeight ? format.lineHeight() / 100
                                                                               : 1.0;
    };
    const auto empty = [&] { return line == 0 && breaks == 0 && pictures.empty(); };
    const auto endParagraph = [&] {
        // The paragraph Qt keeps after a nested table takes no line.
        if (std::exchange(afterTable, false) && empty())
            return;
        if (line == 0) {
            line = QtLineHeight(QFont());
            descent = QFontMetricsF(QFont()).descent();
        }
        height += (1 + breaks + (width > 0 ? std::floor(advance / width) : 0)) * line * spacing;
        // A picture stands on the baseline: its line is as tall as it and
        // the text's descent.
        for (const qreal picture : pictures)
            height += std::max<qreal>(0, picture + descent - line);
        line = descent = advance = 0;
        breaks = 0;
        pictures.clear();
    };
    const qsizetype first = cell.content ? cell.content->first : 0;
    const qsizetype end = cell.content ? cell.content->end : 0;
    for (qsizetype i = first; i < end; ++i) {
        const RtfCellOp &op = m_table.ops[size_t(i)];
        if (op.kind == RtfCellOp::Kind::NewBlock) {
            endParagraph();
            spacing = spacingOf(m_table.formats[size_t(op.index)].toBlockFormat());
        } else if (op.kind == RtfCellOp::Kind::BlockFormat) {
            spacing = spacingOf(m_table.formats[size_t(op.index)].toBlockFormat());
        } else if (op.kind == RtfCellOp::Kind::Text) {
            const QFont font = m_table.formats[size_t(op.index)].toCharFormat().font();
            const QString text = m_table.text.mid(op.start, op.length);
            const QFontMetricsF metrics(font);
            line = std::max(line, QtLineHeight(font));
            descent = std::max(descent, metrics.descent());
            breaks += int(text.count(QChar::LineSeparator));
            advance += metrics.horizontalAdvance(text);
        } else if (op.kind == RtfCellOp::Kind::Image) {
            pictures.push_back(m_table.formats[size_t(op.index)].toImageFormat().height());
        } else if (op.kind == RtfCellOp::Kind::Table) {
            // The empty paragraph a nested table is put into takes no line.
            if (!empty())
                endParagraph();
            height += EstimatedTableHeight(m_tables, *m_table.nested[size_t(op.index)], width);
            afterTable = true;
        }
    }
    endParagraph();
    return height;
}

// A merged cell's content goes on in a paragraph of its own; a merged cell
// holds nothing, as a rule.
void TableBuilder::Merge(GridCell &into, const RtfCellContent *content)
{
    if (!content || !HoldsContent(m_table, *content))
        return;
    if (!into.content) {
        into.content = content;
        return;
    }
    int *link = &into.more;
    while (*link >= 0)
        link = &m_more[size_t(*link)].second;
    *link = int(m_more.size());
    m_more.emplace_back(content, -1);
}

void TableBuilder::Fill(QTextCursor &cursor, const GridCell &cell)
{
    if (!cell.content)
        return;
    QTextBlockFormat paragraph;
    if (cell.turn != TextTurn::None) {
        HideTurnedParagraph(paragraph);
        cursor.setBlockFormat(paragraph);
    }
    Replay(cursor, *cell.content, cell);
    for (int more = cell.more; more >= 0; more = m_more[size_t(more)].second) {
        cursor.insertBlock(paragraph);
        Replay(cursor, *m_more[size_t(more)].first, cell);
    }
}

void TableBuilder::Replay(QTextCursor &cursor, const RtfCellContent &content, const GridCell &cell)
{
    const TextTurn turn = cell.turn;
    const auto text = [&](const QTextFormat &format) {
        QTextCharFormat shown = format.toCharFormat();
        if (turn != TextTurn::None)
            HideTurnedText(shown);
        return shown;
    };
    const auto paragraph = [&](const QTextFormat &format) {
        QTextBlockFormat shown = format.toBlockFormat();
        if (turn != TextTurn::None)
            HideTurnedParagraph(shown);
        return shown;
    };
    for (qsizetype i = content.first; i < content.end; ++i) {
        const RtfCellOp &op = m_table.ops[size_t(i)];
        switch (op.kind) {
        case RtfCellOp::Kind::Text:
            cursor.insertText(m_table.text.mid(op.start, op.length), text(m_table.formats[size_t(op.index)]));
            break;
        case RtfCellOp::Kind::Image:
            cursor.insertImage(m_table.formats[size_t(op.index)].toImageFormat());
            break;
        case RtfCellOp::Kind::BlockFormat:
            cursor.setBlockFormat(paragraph(m_table.formats[size_t(op.index)]));
            break;
        case RtfCellOp::Kind::NewBlock:
            cursor.insertBlock(paragraph(m_table.formats[size_t(op.index)]));
            break;
        case RtfCellOp::Kind::Table:
            BuildTables(m_tables, cursor, *m_table.nested[size_t(op.index)], TextWidth(cell), nullptr);
            break;
        }
    }
}

void TableBuilder::SetBorders(QTextTableCellFormat &format, const RtfBorder &givenTop,
                              const RtfBorder &givenLeft, const RtfBorder &givenBottom,
                              const RtfBorder &givenRight) const
{
    const RtfBorder top = ShownBorder(givenTop);
    const RtfBorder left = ShownBorder(givenLeft);
    const RtfBorder bottom = ShownBorder(givenBottom);
    const RtfBorder right = ShownBorder(givenRight);
    const auto brush = [this](const RtfBorder &border) {
        const QColor colour = m_tables.Colour(border.colour);
        return QBrush(colour.isValid() ? colour : QColor(Qt::black));
    };
    format.setTopBorder(BorderPixels(top));
    format.setTopBorderStyle(QtBorderStyle(top.style));
    format.setTopBorderBrush(brush(top));
    format.setLeftBorder(BorderPixels(left));
    format.setLeftBorderStyle(QtBorderStyle(left.style));
    format.setLeftBorderBrush(brush(left));
    format.setBottomBorder(BorderPixels(bottom));
    format.setBottomBorderStyle(QtBorderStyle(bottom.style));
    format.setBottomBorderBrush(brush(bottom));
    format.setRightBorder(BorderPixels(right));
    format.setRightBorderStyle(QtBorderStyle(right.style));
    format.setRightBorderBrush(brush(right));
}

QTextTable *TableBuilder::Build(QTextCursor &cursor)
{
    ComputeColumns();
    PlaceCells();
    FillGaps();
    FitIntoRoom();
    const int rows = int(m_last - m_first);
    const int columns = int(m_edges.size()) - 1;
    QTextTable *table = cursor.insertTable(rows, columns, TableFormat());
    // Merging drops the covered cells from the table's list of cells; from
    // the last cell back, little of the list moves each time.
    for (auto cell = m_cells.rbegin(); cell != m_cells.rend(); ++cell) {
        if (cell->rowSpan > 1 || cell->columnSpan > 1)
            table->mergeCells(cell->row, cell->column, cell->rowSpan, cell->columnSpan);
    }
    // Cells are filled in the document's order: each starts one position
    // after the end of the one before, so no cell is looked up on the grid.
    int position = table->firstPosition();
    for (GridCell &cell : m_cells) {
        cursor.setPosition(position);
        PlanTurn(cell);
        const QTextTableCellFormat format = CellFormat(cell);
        if (format != QTextTableCellFormat())
            table->cellAt(position).setFormat(format);
        Fill(cursor, cell);
        position = cursor.position() + 1;
    }
    cursor.setPosition(table->lastPosition() + 1);
    return table;
}

// Each row as tall as its tallest cell and at least its own height; a
// cell spanning rows adds nothing.
qreal TableBuilder::EstimatedHeight()
{
    ComputeColumns();
    PlaceCells();
    FillGaps();
    FitIntoRoom();
    std::vector<qreal> rows(m_last - m_first, 0);
    for (GridCell &cell : m_cells) {
        qreal &row = rows[size_t(cell.row)];
        row = std::max(row, TwipsToDocumentPixels(std::abs(cell.rowDefinition->height)));
        if (cell.rowSpan != 1)
            continue;
        PlanTurn(cell);
        const auto [spaceAbove, spaceBelow] = EdgeSpace(cell);
        qreal height = TwipsToDocumentPixels(PaddingTwips(cell, RtfSide::Top, 0)
                                             + PaddingTwips(cell, RtfSide::Bottom, 0))
            + (cell.turn != TextTurn::None
                   ? cell.turnedLength
                   : spaceAbove + spaceBelow + EstimatedContentHeight(cell, TextWidth(cell)));
        if (cell.definition)
            height
                += BorderPixels(BorderOf(cell, RtfSide::Top)) + BorderPixels(BorderOf(cell, RtfSide::Bottom));
        row = std::max(row, height);
    }
    return std::accumulate(rows.begin(), rows.end(), qreal(0));
}

// Whether a row's cells may span grid columns or rows: its layout differs
// from the row before it, or it merges cells.
bool MaySpan(const std::deque<RtfCollectedRow> &rows, size_t first, size_t row)
{
    const RtfRowDefinition *definition = rows[row].definition.get();
    if (row > first && rows[row - 1].definition.get() != definition)
        return true;
    return std::any_of(definition->cells.begin(), definition->cells.end(), [](const RtfCellDefinition &cell) {
        return cell.horizontal != Merge::None || cell.vertical != Merge::None;
    });
}

// Where the table that starts at row `first` ends: as many rows as keep the
// grid in proportion to their cells, and the cells to merge few enough:
// Qt's merge costs time in proportion to the whole table.
size_t PartEnd(const std::deque<RtfCollectedRow> &rows, size_t first)
{
    std::vector<int> edges;
    qsizetype cells = 0;
    int spanningRows = 0;
    size_t last = first;
    while (last < rows.size()) {
        const std::vector<int> own = RowEdges(*rows[last].definition, CellCount(rows[last]));
        std::vector<int> merged;
        std::set_union(edges.begin(), edges.end(), own.begin(), own.end(), std::back_inserter(merged));
        const qsizetype rowCells = qsizetype(own.size()) - 1;
        const qsizetype grid = qsizetype(last - first + 1) * (qsizetype(merged.size()) - 1);
        if (last > first && grid > RtfLimit::kMaxGridPerCell * (cells + rowCells) + RtfLimit::kGridAllowance)
            break;
        if (MaySpan(rows, first, last) && ++spanningRows > RtfLimit::kMaxSpanningRows)
            break;
        edges.swap(merged);
        cells += rowCells;
        ++last;
    }
    return last;
}

qreal EstimatedTableHeight(const RtfTables &tables, RtfCollectedTable &table, qreal room)
{
    qreal height = 0;
    for (size_t first = 0, last = 0; first < table.rows.size(); first = last) {
        last = PartEnd(table.rows, first);
        height += TableBuilder(tables, table, first, last, room).EstimatedHeight();
    }
    return height;
}

void BuildTables(const RtfTables &tables, QTextCursor &cursor, RtfCollectedTable &table, qreal room,
                 std::vector<QTextTable *> *built)
{
    for (size_t first = 0, last = 0; first < table.rows.size(); first = last) {
        last = PartEnd(table.rows, first);
        QTextTable *made = TableBuilder(tables, table, first, last, room).Build(cursor);
        if (built)
            built->push_back(made);
    }
}

} // namespace

void BuildTableGrid(const RtfTables &tables, QTextCursor &cursor, RtfCollectedTable &table,
                    std::vector<QTextTable *> *built)
{
    BuildTables(tables, cursor, table, 0, built);
}
