#include "notes/rtf/document/rtfdocumentsink.h"

#include "notes/rtf/document/fontmetrics.h"
#include "notes/rtf/document/paragraphborders.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/document/tabmarks.h"

#include <QImage>
#include <QSizeF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <utility>
#include <vector>

namespace {

// Where a file gives no \deftab: half an inch, as word processors read it.
constexpr int kDefaultTabTwips = 720;

int TableLevel(const RtfParaFormat &para)
{
    return para.inTable ? qMax(1, para.nestLevel) : 0;
}

} // namespace

RtfDocumentSink::RtfDocumentSink(QTextDocument *document, const RtfTables &tables, RtfParagraphCheck check)
    : m_document(document)
    , m_cursor(document)
    , m_formats(document, tables)
    , m_blocks(document, tables)
    , m_check(std::move(check))
    , m_table(tables)
{
    m_flow.blockFormat = RtfLaidOutParagraph();
    // One edit block for the whole file: a view showing the document lays it
    // out once at the end instead of after every insertion.
    m_cursor.beginEditBlock();
    SetDefaultTab(kDefaultTabTwips);
    // Paragraphs run left to right unless the file says otherwise (\rtlpar),
    // also those that start with Hebrew or Arabic.
    QTextOption option = m_document->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    m_document->setDefaultTextOption(option);
}

RtfDocumentSink::~RtfDocumentSink()
{
    m_cursor.endEditBlock();
}

void RtfDocumentSink::AppendBytes(QByteArrayView bytes, int codePage, const RtfCharFormat &chr,
                                  const RtfParaFormat &para)
{
    PrepareContent(para);
    m_paragraphHasContent = true;
    if (chr != m_run.Format()) {
        FlushRun();
        m_run.SetFormat(chr);
    }
    if (m_run.AppendBytes(bytes, codePage))
        FlushRun();
}

void RtfDocumentSink::AppendText(QStringView text, const RtfCharFormat &chr, const RtfParaFormat &para)
{
    PrepareContent(para);
    m_paragraphHasContent = true;
    if (chr != m_run.Format()) {
        FlushRun();
        m_run.SetFormat(chr);
    }
    m_run.DecodePendingBytes();
    if (text.size() == 1 && text.front() == QChar::LineSeparator
        && ++m_flow.lineBreaks > RtfLimit::kMaxLineBreaksPerParagraph) {
        StartBlock(para);
        return;
    }
    if (m_run.AppendText(text))
        FlushRun();
}

bool RtfDocumentSink::InsertImage(const QImage &image, const QSizeF &size, const RtfParaFormat &para,
                                  const RtfFloat *placement)
{
    PrepareContent(para);
    FlushRun();
    const QString name = QStringLiteral("rtf-image-%1").arg(++m_images);
    m_document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    if (placement && !m_table.IsOpen() && !m_textBox && m_floats < RtfLimit::kMaxFloats) {
        QTextFrame *frame = InsertFloat(*placement, size.width());
        QTextCursor inside = frame->firstCursorPosition();
        inside.insertImage(format);
        // The picture's line counts in the notes' height as a paragraph would.
        if (m_check.paragraph && !m_check.paragraph(inside.block()))
            m_stopped = true;
        return true;
    }
    m_paragraphHasContent = true;
    m_building.hasPicture = true;
    if (m_table.IsOpen())
        m_table.AppendImage(format);
    else
        m_cursor.insertImage(format);
    return false;
}

// The float goes before the paragraph the cursor is in, which goes on after
// it where the cursor was.
QTextFrame *RtfDocumentSink::InsertFloat(const RtfFloat &placement, qreal width)
{
    ++m_floats;
    const int tail = m_cursor.position() - m_paragraphStart;
    QTextFrame *frame = InsertFloatFrame(m_document, m_paragraphStart, FloatFrameFormat(placement, width));
    m_paragraphStart = frame->lastPosition() + 1;
    m_cursor.setPosition(m_paragraphStart + tail);
    m_lastFloat = frame;
    return frame;
}

bool RtfDocumentSink::BeginTextBox(const RtfFloat &placement, const RtfParaFormat &anchor)
{
    if (m_textBox)
        return false;
    PrepareContent(anchor);
    if (m_table.IsOpen() || m_textBox || m_floats >= RtfLimit::kMaxFloats)
        return false;
    OpenFloatFlow(placement);
    return true;
}

// The paragraphs that follow go into a float before the paragraph being
// built, which goes on after them.
void RtfDocumentSink::OpenFloatFlow(const RtfFloat &placement)
{
    FlushRun();
    m_emptyLine.Place(m_document, false);
    const int tail = m_cursor.position() - m_paragraphStart;
    QTextFrame *frame = InsertFloat(placement, placement.width);
    m_textBox = TextBox {frame,        m_flow, m_building, m_paragraphHasContent, m_paragraphAfterBreak,
                         m_afterTable, tail};
    m_cursor.setPosition(frame->firstPosition());
    m_flow = {};
    m_building = {};
    m_paragraphHasContent = false;
    m_afterTable = false;
    m_paragraphStart = frame->firstPosition();
    m_paragraphAfterBreak = false;
}

// A positioned paragraph's first content: its frame floats, where it can.
void RtfDocumentSink::EnterParaFrame(const RtfParaFormat &para)
{
    if (m_textBox || m_table.IsOpen() || m_paragraphHasContent || para.frame.width <= 0
        || m_floats >= RtfLimit::kMaxFloats)
        return;
    if (const std::optional<RtfFloat> placement = FloatOfFrame(para.frame)) {
        OpenFloatFlow(*placement);
        m_paraFrame = para.frame;
    }
}

void RtfDocumentSink::EndTextBox(const RtfParaFormat &para)
{
    if (!m_textBox)
        return;
    FlushRun();
    if (!m_flow.breakPending && m_paragraphHasContent)
        ApplyBlockFormat(para);
    m_emptyLine.Place(m_document, false);
    const TextBox box = *std::exchange(m_textBox, std::nullopt);
    m_paraFrame.reset();
    m_flow = box.flow;
    m_building = box.building;
    m_paragraphHasContent = box.paragraphHasContent;
    m_paragraphAfterBreak = box.paragraphAfterBreak;
    m_afterTable = box.afterTable;
    m_paragraphStart = box.frame->lastPosition() + 1;
    m_cursor.setPosition(m_paragraphStart + box.tail);
}

void RtfDocumentSink::EndParagraph(const RtfParaFormat &para, const RtfCharFormat *mark)
{
    PrepareContent(para);
    FlushRun();
    ApplyBlockFormat(para);
    if (!m_table.IsOpen() && DropStopsOfManyTabs(m_cursor))
        m_flow.blockFormat.reset();
    if (mark && !m_table.IsOpen() && m_cursor.block().length() == 1)
        m_emptyLine.Shape(m_cursor, m_formats.For(*mark), m_afterTable);
    m_flow.previous = m_flow.blockFormat;
    m_flow.breakPending = true;
    m_paragraphHasContent = false;
    m_noteRule = false;
    if (m_check.paragraph && !m_table.IsOpen() && !m_check.paragraph(m_cursor.block()))
        m_stopped = true;
}

void RtfDocumentSink::EndOpenParagraph(const RtfParaFormat &para)
{
    FlushRun();
    if (m_table.IsOpen()) {
        LeaveTable();
        return;
    }
    // An empty block here is the document's first or the one after a table.
    if (!m_flow.breakPending && m_cursor.block().length() > 1)
        EndParagraph(LayoutOnly(para));
}

void RtfDocumentSink::BeginLabel(int justify)
{
    FlushRun();
    m_labelShift.Begin(justify);
}

void RtfDocumentSink::EndLabel()
{
    FlushRun();
    m_labelShift.End();
}

void RtfDocumentSink::BreakParagraph(const RtfParaFormat &para)
{
    if (m_paragraphHasContent)
        EndParagraph(para);
}

void RtfDocumentSink::DefineRow(int level, RtfTableWord word, int value, bool hasValue)
{
    m_table.Definition(level).Word(word, value, hasValue);
}

void RtfDocumentSink::EndCell(const RtfParaFormat &para, int level)
{
    if (!para.inTable && !m_table.IsOpen() && !m_row.open) {
        // A cell mark with no table around it only separates text.
        const char16_t tab = u'\t';
        AppendText(QStringView(&tab, 1), m_run.Format(), para);
        return;
    }
    m_row.inTable = m_row.inTable || para.inTable;
    RtfParaFormat cellPara = para;
    cellPara.inTable = true; // \cell ends a cell even where \intbl was forgotten
    cellPara.nestLevel = level;
    PrepareContent(cellPara);
    FlushRun();
    ApplyBlockFormat(cellPara);
    m_flow.breakPending = false;
    m_paragraphHasContent = false;
    m_noteRule = false;
    m_table.EndCell();
    m_cellPositioned = false;
    m_flow.previous.reset();
}

void RtfDocumentSink::EndRow(int level)
{
    if (!m_table.IsOpen())
        return;
    FlushRun();
    m_flow.breakPending = false;
    m_paragraphHasContent = false;
    m_table.EndRow(level);
    m_cellPositioned = false;
}

void RtfDocumentSink::TablesChanged()
{
    FlushRun();
    m_formats.TablesChanged();
    m_blocks.TablesChanged();
}

void RtfDocumentSink::Finish(const RtfParaFormat &para)
{
    EndTextBox(para); // of a file that ends inside one
    FlushRun();
    if (m_table.IsOpen()) {
        LeaveTable();
    } else if (!m_flow.breakPending) {
        ApplyBlockFormat(para);
        if (DropStopsOfManyTabs(m_cursor))
            m_flow.blockFormat.reset();
        // The last paragraph, which no paragraph mark ended.
        if (m_check.paragraph && !m_stopped && !m_check.paragraph(m_cursor.block()))
            m_stopped = true;
    }
    m_emptyLine.Place(m_document, false);
    m_flow.breakPending = false;
    // A float whose paragraph never came stands before an empty line.
    if (m_lastFloat && m_cursor.block().length() == 1
        && m_cursor.position() == m_lastFloat->lastPosition() + 1)
        MakeFloatHolder(m_cursor, m_cursor.blockCharFormat());
    MakeRoomForTopBorder(m_document);
    SettleFloats(m_document);
}

void RtfDocumentSink::PrepareContent(const RtfParaFormat &para)
{
    // A positioned frame ends where a paragraph outside it begins, which
    // takes the line the frame stands before.
    if (m_paraFrame && m_flow.breakPending && (para.frame != *m_paraFrame || para.inTable)) {
        EndTextBox(para);
        // A table follows the line the frame stands before, which is none of the text.
        if (para.inTable) {
            MakeFloatHolder(m_cursor, m_cursor.blockCharFormat());
            m_flow.breakPending = true;
        }
    }
    if (const int level = LevelOf(para)) {
        if (!m_table.IsOpen())
            EnterTable();
        if (!m_cellPositioned || m_table.Level() != level)
            MoveToCell(level);
    } else if (m_table.IsOpen()) {
        LeaveTable();
    }
    if (m_flow.breakPending) {
        StartBlock(para);
        m_flow.breakPending = false;
    }
    if (!m_paraFrame)
        EnterParaFrame(para);
}

void RtfDocumentSink::SetRowOpen(bool open)
{
    m_row = Row {open};
}

// The table level content goes to. Between \trowd and \row it is the row's
// even without \intbl, as word processors read it; but once a row written
// with \intbl holds all its cells, content without it follows the table, as
// where the file left the \row out.
int RtfDocumentSink::LevelOf(const RtfParaFormat &para)
{
    const int level = TableLevel(para);
    if (level > 0 || !m_row.open || m_row.left)
        return level;
    m_row.left = m_row.inTable && m_table.RowComplete();
    return m_row.left ? 0 : 1;
}

void RtfDocumentSink::StartBlock(const RtfParaFormat &para)
{
    FlushRun();
    m_emptyLine.Place(m_document, false);
    if (!m_table.IsOpen() && m_flow.previous) {
        const RtfParaFormat &previous = m_flow.previous->para;
        if (previous.contextualSpace && previous.style == para.style)
            DropSpaceAfter(m_cursor);
        if (SharesBorders(previous, para))
            LeaveBottomBorder(m_cursor, para);
    }
    const RtfLaidOutParagraph spaced = Spaced(para);
    InsertBlock(m_blocks.For(spaced));
    m_flow.blockFormat = spaced;
    m_flow.lineBreaks = 0;
}

void RtfDocumentSink::InsertBlock(const QTextBlockFormat &format)
{
    if (m_table.IsOpen()) {
        m_table.NewBlock(format);
        return;
    }
    m_afterTable = false;
    m_cursor.insertBlock(format);
    m_paragraphStart = m_cursor.position();
    m_paragraphAfterBreak = true;
}

void RtfDocumentSink::EnterTable()
{
    FlushRun();
    // Qt keeps no space after the paragraph before a table: the table's own
    // margin holds it.
    m_spaceAboveTable
        = m_flow.breakPending && !m_emptyLine.Pending() ? m_cursor.blockFormat().bottomMargin() : 0;
    m_emptyLine.Place(m_document, true);
    // The table follows the paragraph just ended; it needs no block of its own.
    const bool paragraphEnded = m_flow.breakPending;
    m_flow = {};
    const int end = m_cursor.position();
    if (paragraphEnded || end <= m_paragraphStart) {
        m_table.EnterLevel(1);
        return;
    }
    // The paragraph began before its \intbl: all of it goes into the cell.
    MoveIntoCell(m_cursor, m_paragraphStart, m_paragraphAfterBreak, m_table);
    m_cellPositioned = true;
}

void RtfDocumentSink::LeaveTable()
{
    FlushRun();
    // Frames cannot be looked up by position while the edit block is open.
    const std::vector<QTextTable *> built = m_table.Build(m_cursor);
    m_lastTable = built.empty() ? nullptr : built.back();
    if (!built.empty() && m_spaceAboveTable > 0) {
        QTextTableFormat format = built.front()->format();
        format.setTopMargin(format.topMargin() + m_spaceAboveTable);
        built.front()->setFormat(format);
    }
    for (const QTextTable *table : built) {
        if (m_check.table && !m_stopped && !m_check.table(*table))
            m_stopped = true;
    }
    m_afterTable = true;
    m_paragraphHasContent = false;
    m_paragraphStart = m_cursor.position();
    m_paragraphAfterBreak = false;
    m_cellPositioned = false;
    m_flow = {};
}

void RtfDocumentSink::MoveToCell(int level)
{
    FlushRun();
    m_table.EnterLevel(level);
    m_cellPositioned = true;
    m_flow = {};
}

void RtfDocumentSink::FlushRun()
{
    const QString *text = m_run.Take();
    if (!text)
        return;
    if (HasComplexScriptFormat(m_run.Format()))
        InsertScripts(*text, m_run.Format());
    else
        InsertRun(*text, m_run.Format());
    m_run.Clear();
}

void RtfDocumentSink::InsertRun(const QString &text, const RtfCharFormat &chr)
{
    MeasureRun(text, chr);
    if (m_labelShift.Measuring())
        m_labelShift.Measure(text, m_formats.For(chr).font().resolve(m_document->defaultFont()));
    if (m_table.IsOpen())
        m_table.AppendText(text, m_formats.For(chr));
    else
        m_cursor.insertText(text, m_formats.For(chr));
}

// A run whose complex-script text is formatted apart.
void RtfDocumentSink::InsertScripts(const QString &text, const RtfCharFormat &chr)
{
    const RtfCharFormat complex = ComplexScriptFormat(chr);
    for (const RtfScriptPiece &piece : ScriptPieces(text))
        InsertRun(text.sliced(piece.start, piece.length), piece.complex ? complex : chr);
}

// Stops past a paragraph's own are every `twips` from its left edge.
void RtfDocumentSink::SetDefaultTab(int twips)
{
    m_blocks.SetDefaultTab(twips);
    QTextOption option = m_document->defaultTextOption();
    option.setTabStopDistance(TwipsToDocumentPixels(twips));
    m_document->setDefaultTextOption(option);
}

void RtfDocumentSink::ApplyBlockFormat(const RtfParaFormat &para)
{
    RtfLaidOutParagraph layout = Spaced(para);
    layout.labelShift = m_labelShift.Take();
    if (m_building.fallsBack && para.lineSpacing == 0)
        layout.ownLine = m_building.tallestOwnLine;
    // Qt scales a line holding a picture as a whole, and the picture would
    // run into the line below.
    if (m_building.hasPicture)
        layout.lineShare = 1000;
    m_building = {};
    if (m_afterTable && !m_table.IsOpen())
        SpaceBelowTable(m_lastTable, TwipsToDocumentPixels(layout.para.spaceBefore));
    if (m_flow.blockFormat && *m_flow.blockFormat == layout)
        return;
    if (m_table.IsOpen())
        m_table.SetBlockFormat(m_blocks.For(layout));
    else
        m_cursor.setBlockFormat(m_blocks.For(layout));
    m_flow.blockFormat = layout;
}

// Qt makes a line as tall as the tallest font drawing it, fallback fonts
// too: Japanese in a Japanese font the system lacks came out a line and a
// ninth as tall, in a fallback font of metrics of its own. Word processors
// space lines by the file's fonts; text in a font that is not here is
// spaced as the document's font would be.
void RtfDocumentSink::MeasureRun(QStringView text, const RtfCharFormat &chr)
{
    RtfCharFormat measured = chr;
    if (m_formats.FallsBack(text, chr)) {
        measured.font = -1;
        m_building.fallsBack = true;
    }
    m_building.tallestOwnLine = std::max(m_building.tallestOwnLine, m_formats.LinesOf(measured).single);
}

RtfLaidOutParagraph RtfDocumentSink::Spaced(const RtfParaFormat &para)
{
    RtfLaidOutParagraph laidOut = SpacedParagraph(para, m_flow.previous ? &m_flow.previous->para : nullptr);
    laidOut.lineShare = m_formats.LinesOf(m_run.Format()).share;
    laidOut.noteRule = m_noteRule;
    return laidOut;
}
