#include "notes/rtf/document/rtfblockformats.h"

#include "notes/rtf/document/formatproperty.h"
#include "notes/rtf/document/paragraphborders.h"
#include "notes/rtf/document/rtftabstops.h"
#include "notes/rtf/document/tabmarks.h"

#include <QTextDocument>
#include <QTextFrame>

namespace {

// Qt finds a format in its document's table by a hash that takes a
// list-valued property (tab positions, leaders) by its length alone: formats
// that differ only there all hash alike, and each new one is compared with
// all of them, so a file of many tab stops would take time in the square of
// their number. A property that holds a hash of those lists, as a number,
// sets them apart (FormatProperty::kTabsKey); it shows nothing.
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

} // namespace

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

// The paragraph's layout with its spacing as word processors apply it. They
// add one paragraph's space after to the next one's space before, where Qt
// keeps only the larger of the two: the sum goes on the second. Automatic
// spacing (\sbauto, \saauto) is the larger of the two there too, and none
// between the items of a list. Contextual spacing drops a paragraph's space
// next to one of its own style (Word's list paragraphs).
RtfLaidOutParagraph SpacedParagraph(const RtfParaFormat &para, const RtfParaFormat *previous)
{
    constexpr int kAutoSpaceTwips = 280; // 14 pt
    const auto isListItem
        = [](const RtfParaFormat &format) { return format.list != 0 || format.oldNumbering != 0; };
    RtfParaFormat layout = LayoutOnly(para);
    const bool listItem = isListItem(para);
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
    return RtfLaidOutParagraph {layout};
}

// Qt lays the first block out at the document's margin, whatever its own top
// margin: a top border there takes its room from the document's.
void MakeRoomForTopBorder(QTextDocument *document)
{
    const QTextBlock first = document->firstBlock();
    if (document->frameAt(first.position()) != document->rootFrame())
        return;
    const qreal reach = ParagraphBordersOf(first.blockFormat())[size_t(RtfParaBorder::Top)].Reach();
    if (reach == 0)
        return;
    QTextFrameFormat root = document->rootFrame()->frameFormat();
    root.setTopMargin(document->documentMargin() + reach);
    document->rootFrame()->setFrameFormat(root);
}

// Paragraphs in a row mostly share their format, and a format of many tab
// stops takes long to make: it is made once for them.
QTextBlockFormat RtfBlockFormats::For(const RtfLaidOutParagraph &paragraph)
{
    if (!m_lastBlockFormat || !(m_lastBlockFormat->first == paragraph))
        m_lastBlockFormat.emplace(paragraph, Make(paragraph));
    return m_lastBlockFormat->second;
}

QTextBlockFormat RtfBlockFormats::Make(const RtfLaidOutParagraph &paragraph) const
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
    RtfQtTabs tabs = QtTabsFor(rtf, m_defaultTab, !paragraph.decimalsEndAtStops);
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
        format.setProperty(FormatProperty::kTabsKey, TabsKey(tabs));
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
// Word draws a paragraph's side borders out in the page's margin; the box
// has none to speak of, so a paragraph whose border would pass the box's
// edge moves in far enough to show it.
void RtfBlockFormats::SetBorders(QTextBlockFormat &format, const RtfParaBorders &borders) const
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
