#include "notes/rtf/rtfdocumentsink.h"

#include <QImage>
#include <QSizeF>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

namespace {

// Runs are inserted before they grow past this, so a long unformatted text
// is never held twice in full.
constexpr qsizetype kMaxRunLength = 1 << 16;
constexpr int kMaxCachedFormats = 4096;
// Qt cannot lay out a paragraph taller than about 8 million pixels (it
// stops responding), and relays out a whole paragraph on every keystroke in
// it: after this many line breaks, a line break opens a new paragraph. The
// notes' text is the same either way, a line break between lines.
constexpr int kMaxLineBreaksPerBlock = 1000;

RtfParaFormat LayoutOnly(RtfParaFormat format)
{
    format.inTable = false;
    return format;
}

bool IsDroppedControlByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && byte != '\t';
}

void ReplaceLoneSurrogates(QString &text)
{
    const qsizetype size = text.size();
    const QChar *chars = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (!chars[i].isSurrogate())
            continue;
        if (chars[i].isHighSurrogate() && i + 1 < size && chars[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        text[i] = QChar::ReplacementCharacter;
        chars = text.constData();
    }
}

QTextCharFormat::UnderlineStyle QtUnderline(RtfCharFormat::Underline underline)
{
    switch (underline) {
    case RtfCharFormat::Underline::None:
        return QTextCharFormat::NoUnderline;
    case RtfCharFormat::Underline::Single:
        return QTextCharFormat::SingleUnderline;
    case RtfCharFormat::Underline::Dotted:
        return QTextCharFormat::DotLine;
    case RtfCharFormat::Underline::Dashed:
        return QTextCharFormat::DashUnderline;
    case RtfCharFormat::Underline::DashDot:
        return QTextCharFormat::DashDotLine;
    case RtfCharFormat::Underline::DashDotDot:
        return QTextCharFormat::DashDotDotLine;
    case RtfCharFormat::Underline::Wave:
        return QTextCharFormat::WaveUnderline;
    }
    return QTextCharFormat::NoUnderline;
}

} // namespace

RtfDocumentSink::RtfDocumentSink(QTextDocument *document, const RtfTables &tables)
    : m_document(document)
    , m_tables(tables)
    , m_cursor(document)
    , m_blockFormat(RtfParaFormat())
{
    // One edit block for the whole file: a view showing the document lays it
    // out once at the end instead of after every insertion.
    m_cursor.beginEditBlock();
}

RtfDocumentSink::~RtfDocumentSink()
{
    m_cursor.endEditBlock();
}

void RtfDocumentSink::AppendBytes(QByteArrayView bytes, int codePage, const RtfCharFormat &chr,
                                  const RtfParaFormat &para)
{
    PrepareContent(para);
    if (chr != m_runFormat) {
        FlushRun();
        m_runFormat = chr;
    }
    if (codePage != m_runCodePage) {
        DecodePendingBytes();
        m_runCodePage = codePage;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (IsDroppedControlByte(bytes[i])) {
            m_runBytes.append(bytes.sliced(start, i - start));
            start = i + 1;
        }
    }
    m_runBytes.append(bytes.sliced(start));
    // Splitting after an ASCII byte never cuts a double-byte character.
    if (m_runBytes.size() >= kMaxRunLength && static_cast<unsigned char>(m_runBytes.back()) < 0x80)
        FlushRun();
}

void RtfDocumentSink::AppendText(QStringView text, const RtfCharFormat &chr, const RtfParaFormat &para)
{
    PrepareContent(para);
    if (chr != m_runFormat) {
        FlushRun();
        m_runFormat = chr;
    }
    DecodePendingBytes();
    if (text.size() == 1 && text.front() == QChar::LineSeparator && ++m_lineBreaks > kMaxLineBreaksPerBlock) {
        StartBlock(para);
        return;
    }
    m_runText.append(text);
    // Never between the halves of a surrogate pair, which would come apart.
    if (m_runText.size() >= kMaxRunLength && !m_runText.back().isHighSurrogate())
        FlushRun();
}

void RtfDocumentSink::InsertImage(const QImage &image, const QSizeF &size, const RtfParaFormat &para)
{
    PrepareContent(para);
    FlushRun();
    const QString name = QStringLiteral("rtf-image-%1").arg(++m_images);
    m_document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    m_cursor.insertImage(format);
}

void RtfDocumentSink::EndParagraph(const RtfParaFormat &para)
{
    PrepareContent(para);
    FlushRun();
    ApplyBlockFormat(para);
    m_breakPending = true;
}

void RtfDocumentSink::DefineRow()
{
    m_rowBoundaries.clear();
}

void RtfDocumentSink::AddCellBoundary(int twips)
{
    if (int(m_rowBoundaries.size()) < kMaxColumns)
        m_rowBoundaries.push_back(twips);
}

void RtfDocumentSink::EndCell(const RtfParaFormat &para)
{
    if (!para.inTable && !m_table) {
        // A cell mark with no table around it only separates text.
        const char16_t tab = u'\t';
        AppendText(QStringView(&tab, 1), m_runFormat, para);
        return;
    }
    RtfParaFormat cellPara = para;
    cellPara.inTable = true; // \cell ends a cell even where \intbl was forgotten
    PrepareContent(cellPara);
    FlushRun();
    ApplyBlockFormat(cellPara);
    m_breakPending = false;
    if (m_column + 1 >= kMaxColumns) {
        // Cells past the widest row a word processor makes share the last one.
        DecodePendingBytes();
        m_runText.append(u'\t');
        return;
    }
    ++m_column;
    m_cellPositioned = false;
}

void RtfDocumentSink::EndRow()
{
    if (!m_table)
        return;
    FlushRun();
    m_breakPending = false;
    m_column = 0;
    m_cellPositioned = false;
    m_rowPending = true;
}

void RtfDocumentSink::TablesChanged()
{
    FlushRun();
    m_charFormats.clear();
}

void RtfDocumentSink::Finish(const RtfParaFormat &para)
{
    FlushRun();
    if (m_table)
        TrimTable();
    if (!m_breakPending && !m_table)
        ApplyBlockFormat(para);
    m_breakPending = false;
}

void RtfDocumentSink::PrepareContent(const RtfParaFormat &para)
{
    if (para.inTable) {
        if (!m_table)
            EnterTable();
        if (!m_cellPositioned)
            MoveToCell();
    } else if (m_table) {
        LeaveTable();
    }
    if (m_breakPending) {
        StartBlock(para);
        m_breakPending = false;
    }
}

void RtfDocumentSink::StartBlock(const RtfParaFormat &para)
{
    FlushRun();
    m_cursor.insertBlock(BlockFormatFor(para));
    m_blockFormat = LayoutOnly(para);
    m_lineBreaks = 0;
}

void RtfDocumentSink::EnterTable()
{
    FlushRun();
    // The table follows the paragraph just ended; it needs no block of its own.
    m_breakPending = false;
    const int columns = qMax(1, int(m_rowBoundaries.size()));
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setCellPadding(2);
    QList<QTextLength> widths;
    int left = 0;
    for (int boundary : m_rowBoundaries) {
        widths.append(QTextLength(QTextLength::FixedLength, TwipsToDocumentPixels(qMax(boundary - left, 0))));
        left = qMax(boundary, left);
    }
    if (!widths.isEmpty())
        format.setColumnWidthConstraints(widths);
    m_table = m_cursor.insertTable(1, columns, format);
    m_row = 0;
    m_column = 0;
    m_rowPending = false;
    m_cellPositioned = true;
    m_blockFormat = RtfParaFormat();
    m_lineBreaks = 0;
}

void RtfDocumentSink::LeaveTable()
{
    FlushRun();
    TrimTable();
    m_cursor.setPosition(m_table->lastPosition() + 1);
    m_table = nullptr;
    m_breakPending = false;
    m_blockFormat.reset();
    m_lineBreaks = 0;
}

void RtfDocumentSink::MoveToCell()
{
    FlushRun();
    if (m_rowPending) {
        // Every change to a table's rows makes Qt rebuild its whole cell grid:
        // rows are added in growing batches and the spare ones removed at the
        // end, so a long table costs linear, not quadratic, time.
        ++m_row;
        if (m_row >= m_table->rows())
            m_table->appendRows(qMax(16, m_table->rows() / 2));
        m_rowPending = false;
    }
    const int wanted = qMax(m_column + 1, int(m_rowBoundaries.size()));
    if (m_table->columns() < wanted)
        m_table->appendColumns(qMin(wanted, kMaxColumns) - m_table->columns());
    m_cursor = m_table->cellAt(m_row, m_column).lastCursorPosition();
    m_cellPositioned = true;
    m_breakPending = false;
    m_blockFormat.reset();
    m_lineBreaks = 0;
}

void RtfDocumentSink::TrimTable()
{
    const int spare = m_table->rows() - (m_row + 1);
    if (spare > 0)
        m_table->removeRows(m_row + 1, spare);
}

void RtfDocumentSink::FlushRun()
{
    DecodePendingBytes();
    if (m_runText.isEmpty())
        return;
    ReplaceLoneSurrogates(m_runText);
    m_cursor.insertText(m_runText, CharFormatFor(m_runFormat));
    m_runText.resize(0);
}

void RtfDocumentSink::DecodePendingBytes()
{
    if (m_runBytes.isEmpty())
        return;
    m_decoder.Decode(m_runBytes, m_runCodePage, m_runText);
    m_runBytes.resize(0);
}

void RtfDocumentSink::ApplyBlockFormat(const RtfParaFormat &para)
{
    const RtfParaFormat layout = LayoutOnly(para);
    if (m_blockFormat && *m_blockFormat == layout)
        return;
    m_cursor.setBlockFormat(BlockFormatFor(layout));
    m_blockFormat = layout;
}

QTextCharFormat RtfDocumentSink::CharFormatFor(const RtfCharFormat &rtf)
{
    const auto cached = m_charFormats.constFind(rtf);
    if (cached != m_charFormats.constEnd())
        return cached.value();

    QTextCharFormat format;
    if (const RtfFont *font = m_tables.Font(rtf.font); font && !font->family.isEmpty()) {
        format.setFontFamilies(QStringList {font->family});
        if (font->hint != QFont::AnyStyle)
            format.setFontStyleHint(font->hint);
    }
    format.setFontPointSize(rtf.halfPoints / 2.0);
    if (rtf.bold)
        format.setFontWeight(QFont::Bold);
    if (rtf.italic)
        format.setFontItalic(true);
    if (rtf.strike)
        format.setFontStrikeOut(true);
    if (rtf.underline != RtfCharFormat::Underline::None)
        format.setUnderlineStyle(QtUnderline(rtf.underline));
    if (rtf.script == RtfCharFormat::Script::Super)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (rtf.script == RtfCharFormat::Script::Sub)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (rtf.raiseHalfPoints != 0)
        format.setBaselineOffset(100.0 * rtf.raiseHalfPoints / rtf.halfPoints);
    if (rtf.caps == RtfCharFormat::Caps::All)
        format.setFontCapitalization(QFont::AllUppercase);
    else if (rtf.caps == RtfCharFormat::Caps::Small)
        format.setFontCapitalization(QFont::SmallCaps);
    if (const QColor colour = m_tables.Colour(rtf.foreground); colour.isValid())
        format.setForeground(colour);
    if (const QColor colour = m_tables.Colour(rtf.background); colour.isValid())
        format.setBackground(colour);

    if (m_charFormats.size() >= kMaxCachedFormats)
        m_charFormats.clear();
    m_charFormats.insert(rtf, format);
    return format;
}

QTextBlockFormat RtfDocumentSink::BlockFormatFor(const RtfParaFormat &rtf) const
{
    QTextBlockFormat format;
    switch (rtf.align) {
    case RtfParaFormat::Align::Left:
        break;
    case RtfParaFormat::Align::Center:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case RtfParaFormat::Align::Right:
        format.setAlignment(Qt::AlignRight);
        break;
    case RtfParaFormat::Align::Justify:
        format.setAlignment(Qt::AlignJustify);
        break;
    }
    if (rtf.leftIndent)
        format.setLeftMargin(TwipsToDocumentPixels(rtf.leftIndent));
    if (rtf.rightIndent)
        format.setRightMargin(TwipsToDocumentPixels(rtf.rightIndent));
    if (rtf.firstIndent)
        format.setTextIndent(TwipsToDocumentPixels(rtf.firstIndent));
    if (rtf.spaceBefore)
        format.setTopMargin(TwipsToDocumentPixels(rtf.spaceBefore));
    if (rtf.spaceAfter)
        format.setBottomMargin(TwipsToDocumentPixels(rtf.spaceAfter));
    if (rtf.lineSpacing > 0 && rtf.lineMultiple)
        format.setLineHeight(rtf.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (rtf.lineSpacing > 0)
        format.setLineHeight(TwipsToDocumentPixels(rtf.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (rtf.lineSpacing < 0)
        format.setLineHeight(TwipsToDocumentPixels(-rtf.lineSpacing), QTextBlockFormat::FixedHeight);
    return format;
}
