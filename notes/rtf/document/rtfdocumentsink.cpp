#include "notes/rtf/document/rtfdocumentsink.h"

#include "notes/rtf/document/doubleunderline.h"
#include "notes/rtf/document/fontmetrics.h"
#include "notes/rtf/document/paragraphborders.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/document/rtftabstops.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <QSizeF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace {

// Runs are inserted before they grow past this, so a long unformatted text
// is never held twice in full.
constexpr qsizetype kMaxRunLength = 1 << 16;
constexpr int kMaxCachedFormats = 1 << 15;
// Where a file gives no \deftab: half an inch, as word processors read it.
constexpr int kDefaultTabTwips = 720;

// Qt finds a format in its document's table by a hash that takes a
// list-valued property (a font-family list, tab positions, leaders) by its
// length alone: formats that differ only there all hash alike, and each new
// one is compared with all of them, so a file of many fonts or tab stops
// would take time in the square of their number. A property that holds a
// hash of those lists, as a number, sets them apart; it shows nothing.
constexpr int kFamiliesKeyProperty = QTextFormat::UserProperty + 0x4C1;
constexpr int kTabsKeyProperty = QTextFormat::UserProperty + 0x4C2;

int TabsKey(const RtfQtTabs &tabs)
{
    size_t seed = 0;
    for (const QTextOption::Tab &tab : tabs.positions)
        seed = qHashMulti(seed, tab.position, int(tab.type), tab.delimiter);
    for (const TabLeaderStop &leader : tabs.leaders)
        seed = qHashMulti(seed, leader.position, int(leader.leader));
    for (const qreal bar : tabs.bars)
        seed = qHashMulti(seed, bar);
    return int(seed ^ (seed >> 32));
}

// Paragraphs framed together: the same borders, drawn, at the same indents.
bool SharesBorders(const RtfParaFormat &a, const RtfParaFormat &b)
{
    return HasDrawnBorder(a.borders) && a.borders == b.borders && a.leftIndent == b.leftIndent
        && a.rightIndent == b.rightIndent;
}

RtfParaFormat LayoutOnly(RtfParaFormat format)
{
    format.inTable = false;
    format.nestLevel = 1;
    return format;
}

int TableLevel(const RtfParaFormat &para)
{
    return para.inTable ? qMax(1, para.nestLevel) : 0;
}

bool IsDroppedControlByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && byte != '\t';
}

// Lone surrogates, which would come apart, and the noncharacter that the
// left tab stops' text must never hold (kLeftStopDelimiter) show as U+FFFD.
void ReplaceLoneSurrogates(QString &text)
{
    const qsizetype size = text.size();
    const QChar *chars = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (chars[i] == QChar(kLeftStopDelimiter)) {
            text[i] = QChar::ReplacementCharacter;
            chars = text.constData();
        }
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
    case RtfCharFormat::Underline::Double:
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

// What of a run's format picks its font. The rest (colours, lines,
// spacing) leaves the font's metrics as they are, and a note of a million
// runs in changing colours measures each font once.
RtfCharFormat FontPart(const RtfCharFormat &chr)
{
    RtfCharFormat font;
    font.font = chr.font;
    font.halfPoints = chr.halfPoints;
    font.bold = chr.bold;
    font.italic = chr.italic;
    return font;
}

// Each character attribute as a Qt format (see KESTRUM_RTF_CHAR_ATTRIBUTES).

// The font table's entry whose family a run shows; none for the document's
// font. The text of a known symbol font arrives as the characters it draws,
// which the font itself maps to other glyphs or lacks: ordinary fonts show
// them.
const RtfFont *FamilyShown(const RtfCharFormat &rtf, const RtfTables &tables)
{
    const RtfFont *font = tables.Font(rtf.font);
    return font && !font->family.isEmpty() && !ShownInOrdinaryFont(font->symbol) ? font : nullptr;
}

RtfFontFace FaceOf(const RtfCharFormat &rtf, const RtfTables &tables)
{
    RtfFontFace face;
    if (const RtfFont *font = FamilyShown(rtf, tables)) {
        face.family = font->family;
        face.hint = font->hint;
    }
    face.bold = rtf.bold;
    face.italic = rtf.italic;
    face.halfPoints = rtf.halfPoints;
    return face;
}

// No families is the document's font. Qt takes the first family it has.
void SetFamilies(QTextCharFormat &format, const QStringList &families, QFont::StyleHint hint)
{
    format.clearProperty(QTextFormat::FontFamilies);
    format.clearProperty(kFamiliesKeyProperty);
    format.clearProperty(QTextFormat::FontStyleHint);
    if (families.isEmpty())
        return;
    format.setFontFamilies(families);
    format.setProperty(kFamiliesKeyProperty, families.join(u','));
    if (hint != QFont::AnyStyle)
        format.setFontStyleHint(hint);
}

// A font's family, then the face metric-compatible with it where the family
// itself is missing.
QStringList FamiliesOf(const RtfFont &font)
{
    QStringList families {font.family};
    if (!font.metricFamily.isEmpty())
        families << font.metricFamily;
    return families;
}

void ApplyFont(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &tables)
{
    if (const RtfFont *font = FamilyShown(rtf, tables))
        SetFamilies(format, FamiliesOf(*font), font->hint);
}

void ApplySize(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    SetPointSize(format, rtf.halfPoints / 2.0);
}

void ApplyForeground(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &tables)
{
    if (const QColor colour = tables.Colour(rtf.foreground); colour.isValid())
        format.setForeground(colour);
}

void ApplyBackground(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &tables)
{
    if (const QColor colour = tables.Colour(rtf.background); colour.isValid())
        format.setBackground(colour);
}

void ApplyRaise(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.raiseHalfPoints != 0)
        format.setBaselineOffset(100.0 * rtf.raiseHalfPoints / rtf.halfPoints);
}

void ApplyBold(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.bold)
        format.setFontWeight(QFont::Bold);
}

void ApplyItalic(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.italic)
        format.setFontItalic(true);
}

void ApplyStrike(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.strike)
        format.setFontStrikeOut(true);
}

void ApplyHidden(QTextCharFormat &, const RtfCharFormat &, const RtfTables &)
{ }

void ApplyNothing(QTextCharFormat &, const RtfCharFormat &, const RtfTables &)
{ }

// Hebrew, Arabic and the other right-to-left scripts are the complex
// scripts word processors give sizes and styles of their own.
bool IsComplexScript(QChar c)
{
    return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
}

bool HasComplexScriptFormat(const RtfCharFormat &chr)
{
    return (chr.complexHalfPoints > 0 && chr.complexHalfPoints != chr.halfPoints)
        || (chr.complexBold >= 0 && bool(chr.complexBold) != chr.bold)
        || (chr.complexItalic >= 0 && bool(chr.complexItalic) != chr.italic);
}

RtfCharFormat ComplexScriptFormat(RtfCharFormat chr)
{
    if (chr.complexHalfPoints > 0)
        chr.halfPoints = chr.complexHalfPoints;
    if (chr.complexBold >= 0)
        chr.bold = bool(chr.complexBold);
    if (chr.complexItalic >= 0)
        chr.italic = bool(chr.complexItalic);
    return chr;
}

void ApplySpacing(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.spacingTwips == 0)
        return;
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(TwipsToDocumentPixels(rtf.spacingTwips));
}

void ApplyUnderline(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.underline == RtfCharFormat::Underline::Double)
        SetDoubleUnderline(format);
    else if (rtf.underline != RtfCharFormat::Underline::None)
        format.setUnderlineStyle(QtUnderline(rtf.underline));
}

void ApplyScript(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.script == RtfCharFormat::Script::Super)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (rtf.script == RtfCharFormat::Script::Sub)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
}

void ApplyCaps(QTextCharFormat &format, const RtfCharFormat &rtf, const RtfTables &)
{
    if (rtf.caps == RtfCharFormat::Caps::All)
        format.setFontCapitalization(QFont::AllUppercase);
    else if (rtf.caps == RtfCharFormat::Caps::Small)
        format.setFontCapitalization(QFont::SmallCaps);
}

} // namespace

RtfDocumentSink::RtfDocumentSink(QTextDocument *document, const RtfTables &tables, RtfParagraphCheck check)
    : m_document(document)
    , m_tables(tables)
    , m_cursor(document)
    , m_blockFormat(LaidOutParagraph())
    , m_check(std::move(check))
    , m_table(tables)
{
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
    m_paragraphHasContent = true;
    if (chr != m_runFormat) {
        FlushRun();
        m_runFormat = chr;
    }
    DecodePendingBytes();
    if (text.size() == 1 && text.front() == QChar::LineSeparator
        && ++m_lineBreaks > RtfLimit::kMaxLineBreaksPerParagraph) {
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
    m_paragraphHasContent = true;
    m_paragraphHasPicture = true;
    const QString name = QStringLiteral("rtf-image-%1").arg(++m_images);
    m_document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    if (m_table.IsOpen())
        m_table.AppendImage(format);
    else
        m_cursor.insertImage(format);
}

void RtfDocumentSink::EndParagraph(const RtfParaFormat &para, const RtfCharFormat *mark)
{
    PrepareContent(para);
    FlushRun();
    ApplyBlockFormat(para);
    DropStopsOfManyTabs();
    if (mark && !m_table.IsOpen() && m_cursor.block().length() == 1)
        ShapeEmptyParagraph(*mark);
    m_previous = m_blockFormat;
    m_breakPending = true;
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
    if (!m_breakPending && m_cursor.block().length() > 1)
        EndParagraph(LayoutOnly(para));
}

void RtfDocumentSink::BeginLabel(int justify)
{
    FlushRun();
    m_labelJustify = justify;
    m_measuringLabel = justify != 0;
    m_labelWidth = 0;
}

void RtfDocumentSink::EndLabel()
{
    FlushRun();
    if (m_labelJustify != 0)
        m_labelShift = m_labelJustify == 2 ? m_labelWidth : m_labelWidth / 2;
    m_labelJustify = 0;
    m_measuringLabel = false;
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
    if (!para.inTable && !m_table.IsOpen() && !m_rowOpen) {
        // A cell mark with no table around it only separates text.
        const char16_t tab = u'\t';
        AppendText(QStringView(&tab, 1), m_runFormat, para);
        return;
    }
    m_rowInTable = m_rowInTable || para.inTable;
    RtfParaFormat cellPara = para;
    cellPara.inTable = true; // \cell ends a cell even where \intbl was forgotten
    cellPara.nestLevel = level;
    PrepareContent(cellPara);
    FlushRun();
    ApplyBlockFormat(cellPara);
    m_breakPending = false;
    m_paragraphHasContent = false;
    m_noteRule = false;
    m_table.EndCell();
    m_cellPositioned = false;
    m_previous.reset();
}

void RtfDocumentSink::EndRow(int level)
{
    if (!m_table.IsOpen())
        return;
    FlushRun();
    m_breakPending = false;
    m_paragraphHasContent = false;
    m_table.EndRow(level);
    m_cellPositioned = false;
}

void RtfDocumentSink::TablesChanged()
{
    FlushRun();
    m_charFormats.clear();
    m_lastBlockFormat.reset();
}

void RtfDocumentSink::Finish(const RtfParaFormat &para)
{
    FlushRun();
    if (m_table.IsOpen()) {
        LeaveTable();
    } else if (!m_breakPending) {
        ApplyBlockFormat(para);
        DropStopsOfManyTabs();
        // The last paragraph, which no paragraph mark ended.
        if (m_check.paragraph && !m_stopped && !m_check.paragraph(m_cursor.block()))
            m_stopped = true;
    }
    PlaceEmptyLine(false);
    m_breakPending = false;
    MakeRoomForTopBorder();
}

// Qt lays the first block out at the document's margin, whatever its own top
// margin: a top border there takes its room from the document's.
void RtfDocumentSink::MakeRoomForTopBorder()
{
    const QTextBlock first = m_document->firstBlock();
    if (m_document->frameAt(first.position()) != m_document->rootFrame())
        return;
    const qreal reach = ParagraphBordersOf(first.blockFormat())[size_t(RtfParaBorder::Top)].Reach();
    if (reach == 0)
        return;
    QTextFrameFormat root = m_document->rootFrame()->frameFormat();
    root.setTopMargin(m_document->documentMargin() + reach);
    m_document->rootFrame()->setFrameFormat(root);
}

// See RtfLimit::kMostTabsWithStops. Looked at once a paragraph, when it ends.
void RtfDocumentSink::DropStopsOfManyTabs()
{
    if (m_table.IsOpen())
        return;
    const QTextBlock block = m_cursor.block();
    QTextBlockFormat format = block.blockFormat();
    if (!format.hasProperty(QTextFormat::TabPositions)
        || block.text().count(u'\t') <= RtfLimit::kMostTabsWithStops)
        return;
    // The leaders belong to the stops.
    format.clearProperty(QTextFormat::TabPositions);
    ClearTabLeaders(format);
    m_cursor.setBlockFormat(format);
    m_blockFormat.reset();
}

void RtfDocumentSink::PrepareContent(const RtfParaFormat &para)
{
    if (const int level = LevelOf(para)) {
        if (!m_table.IsOpen())
            EnterTable();
        if (!m_cellPositioned || m_table.Level() != level)
            MoveToCell(level);
    } else if (m_table.IsOpen()) {
        LeaveTable();
    }
    if (m_breakPending) {
        StartBlock(para);
        m_breakPending = false;
    }
}

void RtfDocumentSink::SetRowOpen(bool open)
{
    m_rowOpen = open;
    m_rowInTable = false;
    m_rowLeft = false;
}

// The table level content goes to. Between \trowd and \row it is the row's
// even without \intbl, as word processors read it; but once a row written
// with \intbl holds all its cells, content without it follows the table, as
// where the file left the \row out.
int RtfDocumentSink::LevelOf(const RtfParaFormat &para)
{
    const int level = TableLevel(para);
    if (level > 0 || !m_rowOpen || m_rowLeft)
        return level;
    m_rowLeft = m_rowInTable && m_table.RowComplete();
    return m_rowLeft ? 0 : 1;
}

void RtfDocumentSink::StartBlock(const RtfParaFormat &para)
{
    FlushRun();
    PlaceEmptyLine(false);
    DropSpaceAfterBefore(para);
    JoinBorders(para);
    const LaidOutParagraph spaced = Spaced(para);
    InsertBlock(BlockFormatOf(spaced));
    m_blockFormat = spaced;
    m_lineBreaks = 0;
}

// An empty paragraph is a line of its mark's font, as word processors show
// it. Qt lays an empty block right after a table out in no height of its
// own, beside the table's last line, where only the space after it counts;
// and an empty block right before a table, where only the space before it
// counts. Its line becomes that space once what follows is known
// (PlaceEmptyLine).
void RtfDocumentSink::ShapeEmptyParagraph(const RtfCharFormat &mark)
{
    const QTextCharFormat format = CharFormatFor(mark);
    m_cursor.setBlockCharFormat(format);
    const qreal natural = QtLineHeight(format.font().resolve(m_document->defaultFont()));
    QTextBlockFormat block = m_cursor.blockFormat();
    qreal line = natural;
    if (block.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        line = natural * block.lineHeight() / 100;
    else if (block.lineHeightType() == QTextBlockFormat::FixedHeight)
        line = block.lineHeight();
    else if (block.lineHeightType() == QTextBlockFormat::MinimumHeight)
        line = std::max(natural, block.lineHeight());
    m_emptyLine = EmptyLine {m_cursor.block().position(), line, m_afterTable};
}

void RtfDocumentSink::PlaceEmptyLine(bool beforeTable)
{
    const std::optional<EmptyLine> empty = std::exchange(m_emptyLine, std::nullopt);
    if (!empty || (!beforeTable && !empty->afterTable))
        return;
    QTextCursor at(m_document->findBlock(empty->position));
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

// The paragraph just ended keeps no space after before one of its own
// style, where it has contextual spacing: known only now.
void RtfDocumentSink::DropSpaceAfterBefore(const RtfParaFormat &next)
{
    if (m_table.IsOpen() || !m_previous || !m_previous->para.contextualSpace
        || m_previous->para.style != next.style)
        return;
    QTextBlockFormat format = m_cursor.blockFormat();
    if (format.bottomMargin() == 0)
        return;
    format.setBottomMargin(0);
    m_cursor.setBlockFormat(format);
}

// Paragraphs with the same borders and indents share one frame: the one
// just ended leaves its bottom border to the one that follows.
void RtfDocumentSink::JoinBorders(const RtfParaFormat &next)
{
    if (m_table.IsOpen() || !m_previous || !SharesBorders(m_previous->para, next))
        return;
    const qreal reach = TwipsToDocumentPixels(BorderReachTwips(next.borders[size_t(RtfParaBorder::Bottom)]));
    if (reach == 0)
        return;
    QTextBlockFormat format = m_cursor.blockFormat();
    format.setBottomMargin(std::max<qreal>(0, format.bottomMargin() - reach));
    m_cursor.setBlockFormat(format);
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
    m_spaceAboveTable = m_breakPending && !m_emptyLine ? m_cursor.blockFormat().bottomMargin() : 0;
    PlaceEmptyLine(true);
    // The table follows the paragraph just ended; it needs no block of its own.
    const bool paragraphEnded = m_breakPending;
    m_breakPending = false;
    m_blockFormat.reset();
    m_previous.reset();
    const int end = m_cursor.position();
    if (paragraphEnded || end <= m_paragraphStart) {
        m_table.EnterLevel(1);
        return;
    }
    // The paragraph began before its \intbl: all of it goes into the cell,
    // and the block made for it goes away.
    const QTextBlock block = m_cursor.block();
    std::vector<std::pair<QString, QTextCharFormat>> moved;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() >= m_paragraphStart)
            moved.emplace_back(fragment.text(), fragment.charFormat());
    }
    m_cursor.setPosition(m_paragraphAfterBreak ? m_paragraphStart - 1 : m_paragraphStart,
                         QTextCursor::KeepAnchor);
    m_cursor.removeSelectedText();
    m_table.EnterLevel(1);
    for (const auto &[text, format] : moved) {
        if (format.isImageFormat())
            m_table.AppendImage(format.toImageFormat());
        else
            m_table.AppendText(text, format);
    }
    m_cellPositioned = true;
    m_lineBreaks = 0;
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
    m_breakPending = false;
    m_blockFormat.reset();
    m_previous.reset();
    m_lineBreaks = 0;
}

void RtfDocumentSink::MoveToCell(int level)
{
    FlushRun();
    m_table.EnterLevel(level);
    m_cellPositioned = true;
    m_breakPending = false;
    m_blockFormat.reset();
    m_previous.reset();
    m_lineBreaks = 0;
}

void RtfDocumentSink::FlushRun()
{
    DecodePendingBytes();
    if (m_runText.isEmpty())
        return;
    ReplaceLoneSurrogates(m_runText);
    if (HasComplexScriptFormat(m_runFormat))
        InsertScripts(m_runText, m_runFormat);
    else
        InsertRun(m_runText, m_runFormat);
    m_runText.resize(0);
}

void RtfDocumentSink::InsertRun(const QString &text, const RtfCharFormat &chr)
{
    MeasureRun(text, chr);
    if (m_measuringLabel) {
        const qsizetype tab = text.indexOf(u'\t');
        const QFont font = CharFormatFor(chr).font().resolve(m_document->defaultFont());
        m_labelWidth += QFontMetricsF(font).horizontalAdvance(tab < 0 ? text : text.first(tab));
        m_measuringLabel = tab < 0;
    }
    if (m_table.IsOpen())
        m_table.AppendText(text, CharFormatFor(chr));
    else
        m_cursor.insertText(text, CharFormatFor(chr));
}

// A run whose complex-script text is formatted apart: a piece for each
// script, the spaces and marks between letters going with the letters
// before them.
void RtfDocumentSink::InsertScripts(const QString &text, const RtfCharFormat &chr)
{
    const RtfCharFormat complex = ComplexScriptFormat(chr);
    bool inComplex = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool strongComplex = IsComplexScript(text[i]);
        if (strongComplex == inComplex || (!strongComplex && text[i].direction() != QChar::DirL))
            continue;
        if (i > start)
            InsertRun(text.sliced(start, i - start), inComplex ? complex : chr);
        start = i;
        inComplex = strongComplex;
    }
    InsertRun(text.sliced(start), inComplex ? complex : chr);
}

void RtfDocumentSink::DecodePendingBytes()
{
    if (m_runBytes.isEmpty())
        return;
    m_decoder.Decode(m_runBytes, m_runCodePage, m_runText);
    m_runBytes.resize(0);
}

// Stops past a paragraph's own are every `twips` from its left edge.
void RtfDocumentSink::SetDefaultTab(int twips)
{
    m_defaultTab = twips;
    m_lastBlockFormat.reset();
    QTextOption option = m_document->defaultTextOption();
    option.setTabStopDistance(TwipsToDocumentPixels(twips));
    m_document->setDefaultTextOption(option);
}

void RtfDocumentSink::ApplyBlockFormat(const RtfParaFormat &para)
{
    LaidOutParagraph layout = Spaced(para);
    layout.labelShift = std::exchange(m_labelShift, 0);
    if (m_paragraphFallsBack && para.lineSpacing == 0)
        layout.ownLine = m_tallestOwnLine;
    // Qt scales a line holding a picture as a whole, and the picture would
    // run into the line below.
    if (m_paragraphHasPicture)
        layout.lineShare = 1000;
    m_tallestOwnLine = 0;
    m_paragraphFallsBack = false;
    m_paragraphHasPicture = false;
    if (m_afterTable && !m_table.IsOpen())
        SpaceBelowTable(TwipsToDocumentPixels(layout.para.spaceBefore));
    if (m_blockFormat && *m_blockFormat == layout)
        return;
    if (m_table.IsOpen())
        m_table.SetBlockFormat(BlockFormatOf(layout));
    else
        m_cursor.setBlockFormat(BlockFormatOf(layout));
    m_blockFormat = layout;
}

// Qt keeps no space before the paragraph after a table: the table's own
// margin holds it.
void RtfDocumentSink::SpaceBelowTable(qreal pixels)
{
    if (!m_lastTable)
        return;
    QTextTableFormat format = m_lastTable->format();
    if (format.bottomMargin() == pixels)
        return;
    format.setBottomMargin(pixels);
    m_lastTable->setFormat(format);
}

QTextCharFormat RtfDocumentSink::CharFormatFor(const RtfCharFormat &rtf)
{
    const auto cached = m_charFormats.constFind(rtf);
    if (cached != m_charFormats.constEnd())
        return cached.value();
    // Runs that cycle through more colours than the cache holds differ in
    // their colours alone: the rest of their format is made once.
    if (rtf.foreground != -1 || rtf.background != -1) {
        RtfCharFormat uncoloured = rtf;
        uncoloured.foreground = -1;
        uncoloured.background = -1;
        QTextCharFormat format = CharFormatFor(uncoloured);
        ApplyForeground(format, rtf, m_tables);
        ApplyBackground(format, rtf, m_tables);
        return Cached(rtf, format);
    }
    return Cached(rtf, UncachedFormatFor(rtf));
}

QTextCharFormat RtfDocumentSink::Cached(const RtfCharFormat &rtf, const QTextCharFormat &format)
{
    if (m_charFormats.size() >= kMaxCachedFormats)
        m_charFormats.clear();
    m_charFormats.insert(rtf, format);
    return format;
}

QTextCharFormat RtfDocumentSink::UncachedFormatFor(const RtfCharFormat &rtf)
{
    // The font as the document may show it: past its budget, one it has.
    const RtfFontFace asked = FaceOf(rtf, m_tables);
    const RtfFontFace face = m_fonts.Shown(asked);
    RtfCharFormat shown = rtf;
    shown.halfPoints = face.halfPoints;
    shown.bold = face.bold;
    shown.italic = face.italic;
    QTextCharFormat format;
#define KESTRUM_RTF_APPLY(type, name, initial, merge, apply) apply(format, shown, m_tables);
    KESTRUM_RTF_CHAR_ATTRIBUTES(KESTRUM_RTF_APPLY)
#undef KESTRUM_RTF_APPLY
    if (face.family != asked.family || face.hint != asked.hint)
        SetFamilies(format, face.family.isEmpty() ? QStringList() : QStringList {face.family}, face.hint);
    return format;
}

// The paragraph's layout with its spacing as word processors apply it. They
// add one paragraph's space after to the next one's space before, where Qt
// keeps only the larger of the two: the sum goes on the second. Automatic
// spacing (\sbauto, \saauto) is the larger of the two there too, and none
// between the items of a list. Contextual spacing drops a paragraph's space
// next to one of its own style (Word's list paragraphs).
RtfDocumentSink::LaidOutParagraph RtfDocumentSink::Spaced(const RtfParaFormat &para)
{
    constexpr int kAutoSpaceTwips = 280; // 14 pt
    const auto isListItem
        = [](const RtfParaFormat &format) { return format.list != 0 || format.oldNumbering != 0; };
    RtfParaFormat layout = LayoutOnly(para);
    const bool listItem = isListItem(para);
    const RtfParaFormat *previous = m_previous ? &m_previous->para : nullptr;
    if (layout.autoSpaceBefore)
        layout.spaceBefore = listItem && previous && isListItem(*previous) ? 0 : kAutoSpaceTwips;
    if (layout.autoSpaceAfter)
        layout.spaceAfter = listItem ? 0 : kAutoSpaceTwips;
    const bool sameStyle = previous && previous->style == para.style;
    if (sameStyle && layout.contextualSpace) {
        layout.spaceBefore = 0;
        layout.autoSpaceBefore = false;
    }
    // A border's line and its space from the text come inside the
    // paragraph's spacing; between paragraphs of one frame only the line
    // between them (\brdrbtw) does.
    const bool framedWithPrevious = previous && SharesBorders(*previous, para);
    if (HasDrawnBorder(para.borders)) {
        const auto reach
            = [&para](RtfParaBorder side) { return BorderReachTwips(para.borders[size_t(side)]); };
        layout.spaceBefore += reach(framedWithPrevious ? RtfParaBorder::Between : RtfParaBorder::Top);
        layout.spaceAfter += reach(RtfParaBorder::Bottom);
    }
    if (previous && !layout.autoSpaceBefore && !previous->autoSpaceAfter
        && !(sameStyle && previous->contextualSpace)) {
        layout.spaceBefore += previous->spaceAfter;
        if (framedWithPrevious)
            layout.spaceBefore -= BorderReachTwips(previous->borders[size_t(RtfParaBorder::Bottom)]);
    }
    LaidOutParagraph laidOut {layout, LinesOf(m_runFormat).share};
    laidOut.noteRule = m_noteRule;
    return laidOut;
}

// Word processors space a font's lines by its typographic line height (the
// hhea table's ascender, descender and line gap). Qt adds the line gap to
// the Windows ascent and descent instead, which for fonts whose two differ
// (Carlito, standing in for Calibri, the most written font) makes lines a
// fifth taller; and Qt draws a font at whole pixels and rounds each line up
// to one (11 pt Liberation Serif: 18 px a line, word processors 16.9). The
// share of Qt's line that is the font's own scales the paragraph's lines;
// fonts Qt spaces right keep 1000.
RtfDocumentSink::FontLines RtfDocumentSink::LinesOf(const RtfCharFormat &chr)
{
    const RtfCharFormat fontPart = FontPart(chr);
    // Runs in a row mostly share their font, whatever their colours.
    if (m_lastFontLines && m_lastFontLines->first == fontPart)
        return m_lastFontLines->second;
    const auto known = m_fontLines.constFind(fontPart);
    if (known != m_fontLines.constEnd()) {
        m_lastFontLines.emplace(fontPart, known.value());
        return known.value();
    }
    const QFont font = CharFormatFor(fontPart).font().resolve(m_document->defaultFont());
    const qreal own = TypographicLineHeight(font);
    const qreal qt = QtLineHeight(font);
    constexpr qreal kCloseEnough = 0.25; // pixels
    FontLines lines {1000, qt};
    if (own > 0 && qt > 0 && own < qt - kCloseEnough) {
        lines.share = int(std::lround(1000 * own / qt));
        lines.single = qt * lines.share / 1000.0; // as Qt scales the line
    }
    if (m_fontLines.size() >= kMaxCachedFormats)
        m_fontLines.clear();
    m_fontLines.insert(fontPart, lines);
    m_lastFontLines.emplace(fontPart, lines);
    return lines;
}

// Word draws a paragraph's side borders out in the page's margin; the box
// has none to speak of, so a paragraph whose border would pass the box's
// edge moves in far enough to show it.
void RtfDocumentSink::SetBorders(QTextBlockFormat &format, const RtfParaBorders &borders) const
{
    ParagraphBorders lines;
    for (size_t side = 0; side < lines.size(); ++side)
        lines[side] = BorderLineFor(borders[side], m_tables);
    // A shadowed box's shadow falls below it and to its right.
    for (const RtfParaBorder side : {RtfParaBorder::Bottom, RtfParaBorder::Right}) {
        if (borders[size_t(side)].style == RtfBorder::Style::Shadow)
            lines[size_t(side)].width *= 2;
    }
    SetParagraphBorders(format, lines);
    const qreal margin = m_document->documentMargin();
    const qreal left = lines[size_t(RtfParaBorder::Left)].Reach() - margin;
    const qreal edge = format.leftMargin() + std::min<qreal>(0, format.textIndent());
    if (left > edge)
        format.setLeftMargin(format.leftMargin() + left - edge);
    const qreal right = lines[size_t(RtfParaBorder::Right)].Reach() - margin;
    if (right > format.rightMargin())
        format.setRightMargin(right);
}

// Qt makes a line as tall as the tallest font drawing it, fallback fonts
// too: Japanese in a Japanese font the system lacks came out a line and a
// ninth as tall, in a fallback font of metrics of its own. Word processors
// space lines by the file's fonts; text in a font that is not here is
// spaced as the document's font would be.
void RtfDocumentSink::MeasureRun(QStringView text, const RtfCharFormat &chr)
{
    RtfCharFormat measured = chr;
    if (FallsBack(text, chr)) {
        measured.font = -1;
        m_paragraphFallsBack = true;
    }
    m_tallestOwnLine = std::max(m_tallestOwnLine, LinesOf(measured).single);
}

// Whether East Asian characters of `text` are drawn from a fallback font:
// looked at once for each format.
bool RtfDocumentSink::FallsBack(QStringView text, const RtfCharFormat &chr)
{
    const auto eastAsian = std::find_if(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x2E80
            && (c.unicode() < 0xD800 || c.unicode() >= 0xF900 || c.isHighSurrogate());
    });
    if (eastAsian == text.end())
        return false;
    const RtfCharFormat fontPart = FontPart(chr);
    auto known = m_fallsBack.constFind(fontPart);
    if (known == m_fallsBack.constEnd()) {
        const QFont font = CharFormatFor(fontPart).font().resolve(m_document->defaultFont());
        const qsizetype at = eastAsian - text.begin();
        const char32_t code = text[at].isHighSurrogate() && at + 1 < text.size()
            ? QChar::surrogateToUcs4(text[at], text[at + 1])
            : text[at].unicode();
        if (m_fallsBack.size() >= kMaxCachedFormats)
            m_fallsBack.clear();
        known = m_fallsBack.insert(fontPart, !QRawFont::fromFont(font).supportsCharacter(code));
    }
    return known.value();
}

// Paragraphs in a row mostly share their format, and a format of many tab
// stops takes long to make: it is made once for them.
QTextBlockFormat RtfDocumentSink::BlockFormatOf(const LaidOutParagraph &paragraph)
{
    if (!m_lastBlockFormat || !(m_lastBlockFormat->first == paragraph))
        m_lastBlockFormat.emplace(paragraph, BlockFormatFor(paragraph));
    return m_lastBlockFormat->second;
}

QTextBlockFormat RtfDocumentSink::BlockFormatFor(const LaidOutParagraph &paragraph) const
{
    const RtfParaFormat &rtf = paragraph.para;
    QTextBlockFormat format;
    // In a right-to-left block Qt takes left and right as its lines' start
    // and end: \ql and \qr mean the box's edges, as word processors set them.
    const Qt::Alignment absolute = rtf.rightToLeft ? Qt::AlignAbsolute : Qt::Alignment();
    if (rtf.rightToLeft)
        format.setLayoutDirection(Qt::RightToLeft);
    switch (rtf.align) {
    case RtfParaFormat::Align::Left:
        if (rtf.rightToLeft)
            format.setAlignment(Qt::AlignLeft | absolute);
        break;
    case RtfParaFormat::Align::Center:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case RtfParaFormat::Align::Right:
        format.setAlignment(Qt::AlignRight | absolute);
        break;
    case RtfParaFormat::Align::Justify:
        format.setAlignment(Qt::AlignJustify);
        break;
    }
    if (rtf.leftIndent)
        format.setLeftMargin(TwipsToDocumentPixels(rtf.leftIndent));
    if (rtf.rightIndent)
        format.setRightMargin(TwipsToDocumentPixels(rtf.rightIndent));
    // Qt measures a paragraph's stops from its first line's start, which a
    // label set before the indent moves.
    qreal shift = 0;
    if (rtf.firstIndent || paragraph.labelShift > 0) {
        const qreal given = TwipsToDocumentPixels(rtf.firstIndent);
        const qreal lineStart = -std::max<qreal>(0, TwipsToDocumentPixels(rtf.leftIndent));
        const qreal indent = std::max(given - paragraph.labelShift, std::min(given, lineStart));
        format.setTextIndent(indent);
        shift = given - indent;
    }
    RtfQtTabs tabs = QtTabsFor(rtf, m_defaultTab);
    if (shift > 0) {
        for (QTextOption::Tab &tab : tabs.positions)
            tab.position += shift;
        for (TabLeaderStop &leader : tabs.leaders)
            leader.position += shift;
    }
    if (!tabs.positions.isEmpty())
        format.setTabPositions(tabs.positions);
    SetTabLeaders(format, tabs.leaders);
    SetTabBars(format, tabs.bars);
    if (!tabs.positions.isEmpty() || !tabs.leaders.isEmpty() || !tabs.bars.isEmpty())
        format.setProperty(kTabsKeyProperty, TabsKey(tabs));
    if (rtf.spaceBefore)
        format.setTopMargin(TwipsToDocumentPixels(rtf.spaceBefore));
    if (rtf.spaceAfter)
        format.setBottomMargin(TwipsToDocumentPixels(rtf.spaceAfter));
    const qreal share = paragraph.lineShare / 1000.0;
    if (paragraph.ownLine > 0)
        format.setLineHeight(paragraph.ownLine, QTextBlockFormat::FixedHeight);
    else if (rtf.lineSpacing > 0 && rtf.lineMultiple)
        format.setLineHeight(rtf.lineSpacing * 100.0 / 240.0 * share, QTextBlockFormat::ProportionalHeight);
    else if (rtf.lineSpacing == 0 && paragraph.lineShare != 1000)
        format.setLineHeight(100.0 * share, QTextBlockFormat::ProportionalHeight);
    else if (rtf.lineSpacing > 0)
        format.setLineHeight(TwipsToDocumentPixels(rtf.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (rtf.lineSpacing < 0)
        format.setLineHeight(TwipsToDocumentPixels(-rtf.lineSpacing), QTextBlockFormat::FixedHeight);
    if (const QColor shade = rtf.shading.Colour(m_tables); shade.isValid())
        format.setBackground(shade);
    if (HasDrawnBorder(rtf.borders))
        SetBorders(format, rtf.borders);
    if (paragraph.noteRule)
        SetNoteRule(format);
    return format;
}
