#include "notes/rtf/document/rtfdocumentsink.h"

#include "notes/rtf/document/fontmetrics.h"
#include "notes/rtf/document/paragraphborders.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/document/tabmarks.h"

#include <QImage>
#include <QSizeF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

namespace {

// Where a file gives no \deftab: half an inch, as word processors read it.
constexpr int kDefaultTabTwips = 720;

} // namespace

RtfDocumentSink::RtfDocumentSink(QTextDocument *document, const RtfTables &tables, RtfParagraphCheck check,
                                 RtfReadProfile *profile)
    : m_document(document)
    , m_cursor(document)
    , m_formats(document, tables)
    , m_blocks(document, tables)
    , m_check(std::move(check))
    , m_profile(profile)
    , m_tablePlacement(tables)
    , m_text(document, m_cursor, m_formats, m_tablePlacement, profile)
    , m_floats(document, m_cursor, m_tablePlacement, m_emptyLine)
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
    // Qt finds the tables' frames as the edit ends.
    const RtfBuildTime building(m_profile);
    m_cursor.endEditBlock();
}

void RtfDocumentSink::AppendBytes(QByteArrayView bytes, int codePage, const RtfCharFormat &chr,
                                  const RtfParaFormat &para)
{
    PrepareContent(para);
    m_flow.hasContent = true;
    m_text.UseFormat(chr);
    m_text.AppendBytes(bytes, codePage);
}

void RtfDocumentSink::AppendText(QStringView text, const RtfCharFormat &chr, const RtfParaFormat &para)
{
    PrepareContent(para);
    m_flow.hasContent = true;
    m_text.UseFormat(chr);
    m_text.DecodePendingBytes();
    if (text.size() == 1 && text.front() == QChar::LineSeparator
        && ++m_flow.lineBreaks > RtfLimit::kMaxLineBreaksPerParagraph) {
        StartBlock(para);
        return;
    }
    m_text.AppendText(text);
}

bool RtfDocumentSink::InsertImage(const QImage &image, const QSizeF &size, const RtfParaFormat &para,
                                  const RtfFloat *placement)
{
    PrepareContent(para);
    m_text.Flush();
    const RtfBuildTime building(m_profile);
    const QString name = QStringLiteral("rtf-image-%1").arg(++m_images);
    m_document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    const QTextBlock floated = placement ? m_floats.InsertPicture(*placement, format) : QTextBlock();
    if (floated.isValid()) {
        // The picture's line counts in the notes' height as a paragraph would.
        if (m_check.paragraph && !m_check.paragraph(floated))
            m_stopped = true;
        return true;
    }
    m_flow.hasContent = true;
    m_text.PictureInserted();
    if (m_tablePlacement.IsOpen())
        m_tablePlacement.Table().AppendImage(format);
    else
        m_cursor.insertImage(format);
    return false;
}

bool RtfDocumentSink::BeginTextBox(const RtfFloat &placement, const RtfParaFormat &anchor)
{
    if (m_floats.IsOpen())
        return false;
    PrepareContent(anchor);
    return OpenFloatFlow(placement);
}

bool RtfDocumentSink::OpenFloatFlow(const RtfFloat &placement, std::optional<RtfParaFrame> paraFrame)
{
    if (!m_floats.CanOpen())
        return false;
    m_text.Flush();
    m_floats.Open(placement, m_flow, m_text.SetAside(), paraFrame);
    StartFlow();
    return true;
}

void RtfDocumentSink::EndTextBox(const RtfParaFormat &para)
{
    if (!m_floats.IsOpen())
        return;
    m_text.Flush();
    if (!m_flow.breakPending && m_flow.hasContent)
        ApplyBlockFormat(para);
    RtfBuilding anchor;
    m_floats.Close(m_flow, anchor);
    m_text.Resume(anchor);
}

void RtfDocumentSink::EndParagraph(const RtfParaFormat &para, const RtfCharFormat *mark)
{
    PrepareContent(para);
    m_text.Flush();
    ApplyBlockFormat(para);
    if (!m_tablePlacement.IsOpen() && DropStopsOfManyTabs(m_cursor))
        m_flow.blockFormat.reset();
    if (mark && !m_tablePlacement.IsOpen() && m_cursor.block().length() == 1)
        m_emptyLine.Shape(m_cursor, m_formats.For(*mark), m_tablePlacement.AfterTable());
    m_flow.previous = m_flow.blockFormat;
    m_flow.breakPending = true;
    m_flow.hasContent = false;
    m_noteRule = false;
    if (m_check.paragraph && !m_tablePlacement.IsOpen() && !m_check.paragraph(m_cursor.block()))
        m_stopped = true;
}

void RtfDocumentSink::EndOpenParagraph(const RtfParaFormat &para)
{
    m_text.Flush();
    if (m_tablePlacement.IsOpen()) {
        LeaveTable();
        return;
    }
    // An empty block here is the document's first or the one after a table.
    if (!m_flow.breakPending && m_cursor.block().length() > 1)
        EndParagraph(LayoutOnly(para));
}

void RtfDocumentSink::BeginLabel(int justify)
{
    m_text.BeginLabel(justify);
}

void RtfDocumentSink::EndLabel()
{
    m_text.EndLabel();
}

void RtfDocumentSink::BreakParagraph(const RtfParaFormat &para)
{
    if (m_flow.hasContent)
        EndParagraph(para);
}

void RtfDocumentSink::EndCell(const RtfParaFormat &para, int level)
{
    if (!m_tablePlacement.TakesCellMark(para)) {
        // A cell mark with no table around it only separates text.
        const char16_t tab = u'\t';
        AppendText(QStringView(&tab, 1), m_text.Format(), para);
        return;
    }
    RtfParaFormat cellPara = para;
    cellPara.inTable = true; // \cell ends a cell even where \intbl was forgotten
    cellPara.nestLevel = level;
    PrepareContent(cellPara);
    m_text.Flush();
    ApplyBlockFormat(cellPara);
    m_noteRule = false;
    m_tablePlacement.EndCell();
    StartFlow();
}

void RtfDocumentSink::EndRow(int level)
{
    if (!m_tablePlacement.IsOpen())
        return;
    m_text.Flush();
    m_tablePlacement.EndRow(level);
    StartFlow();
}

void RtfDocumentSink::TablesChanged()
{
    m_text.Flush();
    m_formats.TablesChanged();
    m_blocks.TablesChanged();
}

void RtfDocumentSink::Finish(const RtfParaFormat &para)
{
    EndTextBox(para); // of a file that ends inside one
    m_text.Flush();
    if (m_tablePlacement.IsOpen()) {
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
    m_floats.Finish();
    MakeRoomForTopBorder(m_document);
}

void RtfDocumentSink::PrepareContent(const RtfParaFormat &para)
{
    if (m_flow.breakPending && m_floats.EndsParaFrame(para)) {
        EndTextBox(para);
        if (m_floats.HoldBeforeTable(para))
            m_flow.breakPending = true;
    }
    if (const int level = m_tablePlacement.LevelOf(para)) {
        if (!m_tablePlacement.IsOpen())
            EnterTable();
        if (!m_tablePlacement.InCell(level))
            MoveToCell(level);
    } else if (m_tablePlacement.IsOpen()) {
        LeaveTable();
    }
    if (m_flow.breakPending) {
        StartBlock(para);
        m_flow.breakPending = false;
    }
    if (const std::optional<RtfFloat> placement = m_floats.ParaFrameFloat(para, m_flow.hasContent))
        OpenFloatFlow(*placement, para.frame);
}

void RtfDocumentSink::StartBlock(const RtfParaFormat &para)
{
    m_text.Flush();
    m_emptyLine.Place(m_document, false);
    if (!m_tablePlacement.IsOpen() && m_flow.previous) {
        const RtfParaFormat &previous = m_flow.previous->para;
        if (previous.contextualSpace && previous.style == para.style)
            DropSpaceAfter(m_cursor);
        if (SharesBorders(previous, para))
            LeaveBottomBorder(m_cursor, para);
    }
    const RtfLaidOutParagraph spaced = Spaced(para);
    const RtfBuildTime building(m_profile); // Qt's block format is made here
    InsertBlock(m_blocks.For(spaced));
    m_flow.blockFormat = spaced;
    m_flow.lineBreaks = 0;
}

void RtfDocumentSink::InsertBlock(const QTextBlockFormat &format)
{
    const RtfBuildTime building(m_profile);
    if (m_tablePlacement.IsOpen()) {
        m_tablePlacement.Table().NewBlock(format);
        return;
    }
    m_cursor.insertBlock(format);
    m_tablePlacement.BodyBlockStarted(m_cursor.position());
}

void RtfDocumentSink::EnterTable()
{
    m_text.Flush();
    // Qt keeps no space after the paragraph before a table: the table's own
    // margin holds it.
    const bool paragraphEnded = m_flow.breakPending;
    const qreal spaceAbove
        = paragraphEnded && !m_emptyLine.Pending() ? m_cursor.blockFormat().bottomMargin() : 0;
    m_emptyLine.Place(m_document, true);
    StartFlow();
    m_tablePlacement.Enter(m_cursor, paragraphEnded, spaceAbove);
}

void RtfDocumentSink::LeaveTable()
{
    m_text.Flush();
    std::vector<QTextTable *> built;
    {
        const RtfBuildTime building(m_profile);
        built = m_tablePlacement.Leave(m_cursor);
    }
    for (const QTextTable *table : built) {
        if (m_check.table && !m_stopped && !m_check.table(*table))
            m_stopped = true;
    }
    StartFlow();
}

void RtfDocumentSink::MoveToCell(int level)
{
    m_text.Flush();
    m_tablePlacement.MoveToCell(level);
    StartFlow();
}

// Every flow, the body's and each cell's, starts from nothing carried over.
void RtfDocumentSink::StartFlow()
{
    m_flow = {};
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
    m_text.EndParagraph(para, layout);
    m_tablePlacement.KeepSpaceBelowTable(TwipsToDocumentPixels(layout.para.spaceBefore));
    if (m_flow.blockFormat && *m_flow.blockFormat == layout)
        return;
    const RtfBuildTime building(m_profile);
    if (m_tablePlacement.IsOpen())
        m_tablePlacement.Table().SetBlockFormat(m_blocks.For(layout));
    else
        m_cursor.setBlockFormat(m_blocks.For(layout));
    m_flow.blockFormat = layout;
}

RtfLaidOutParagraph RtfDocumentSink::Spaced(const RtfParaFormat &para)
{
    RtfLaidOutParagraph laidOut = SpacedParagraph(para, m_flow.previous ? &m_flow.previous->para : nullptr);
    laidOut.lineShare = m_formats.LinesOf(m_text.Format()).share;
    laidOut.noteRule = m_noteRule;
    return laidOut;
}
