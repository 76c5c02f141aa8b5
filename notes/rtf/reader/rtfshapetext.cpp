#include "notes/rtf/reader/rtfshapetext.h"

RtfShapeText::RtfShapeText(RtfDocumentSink &sink, RtfGroupStack &groups)
    : m_sink(sink)
    , m_groups(groups)
{ }

// The text box's text is read as the body's, in paragraphs apart from the
// text the shape interrupts, and in no list.
void RtfShapeText::Start(const std::optional<RtfFloat> &placement)
{
    m_groups.Reading().destination = RtfDestination::Body;
    m_shown = true;
    if (m_anchor)
        return; // a text box in a text box: the outer one's paragraphs hold it
    const RtfParaFormat &anchor = m_groups.State().para;
    const bool floats = placement && !anchor.inTable && m_sink.BeginTextBox(*placement, anchor);
    if (!floats)
        m_sink.BreakParagraph(anchor);
    m_anchor = Anchor {m_groups.Depth(), anchor.inTable, anchor.nestLevel, floats};
    RtfParaFormat &para = m_groups.Para();
    para.list = 0;
    para.oldNumbering = 0;
}

void RtfShapeText::GroupClosing(qsizetype depth)
{
    if (!m_anchor || depth != m_anchor->depth)
        return;
    if (m_anchor->floats)
        m_sink.EndTextBox(m_groups.State().para);
    else
        m_sink.BreakParagraph(m_groups.State().para);
    m_anchor.reset();
}

// A text box's paragraphs stay in the table cell the box is anchored in,
// whatever their \pard or style says.
void RtfShapeText::KeepAnchor(RtfParaFormat &para) const
{
    if (!m_anchor)
        return;
    para.inTable = m_anchor->inTable;
    para.nestLevel = m_anchor->nestLevel;
}
