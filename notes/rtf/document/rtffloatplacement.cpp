#include "notes/rtf/document/rtffloatplacement.h"

#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/document/rtfparagraphedges.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>

#include <utility>

RtfFloatPlacement::RtfFloatPlacement(QTextDocument *document, QTextCursor &cursor, RtfTablePlacement &tables,
                                     RtfEmptyLine &emptyLine)
    : m_document(document)
    , m_cursor(cursor)
    , m_tables(tables)
    , m_emptyLine(emptyLine)
{ }

QTextBlock RtfFloatPlacement::InsertPicture(const RtfFloat &placement, const QTextImageFormat &picture)
{
    if (!CanOpen())
        return {};
    QTextCursor inside = Insert(placement, picture.width())->firstCursorPosition();
    inside.insertImage(picture);
    return inside.block();
}

bool RtfFloatPlacement::CanOpen() const
{
    return !m_tables.IsOpen() && !m_open && m_floats < RtfLimit::kMaxFloats;
}

// A positioned paragraph's first content: its frame floats, where it can.
std::optional<RtfFloat> RtfFloatPlacement::ParaFrameFloat(const RtfParaFormat &para, bool hasContent) const
{
    if (!CanOpen() || hasContent || para.frame.width <= 0)
        return std::nullopt;
    return FloatOfFrame(para.frame);
}

// The float goes before the paragraph the cursor is in, which goes on after
// it where the cursor was.
QTextFrame *RtfFloatPlacement::Insert(const RtfFloat &placement, qreal width)
{
    ++m_floats;
    RtfTablePlacement::Body body = m_tables.BodyParagraph();
    const int tail = m_cursor.position() - body.paragraphStart;
    QTextFrame *frame = InsertFloatFrame(m_document, body.paragraphStart, FloatFrameFormat(placement, width));
    body.paragraphStart = frame->lastPosition() + 1;
    m_tables.SetBodyParagraph(body);
    m_cursor.setPosition(body.paragraphStart + tail);
    m_lastFloat = frame;
    return frame;
}

// The paragraphs that follow go into a float before the paragraph being
// built, which goes on after them.
void RtfFloatPlacement::Open(const RtfFloat &placement, const RtfFlow &flow, const RtfBuilding &building,
                             std::optional<RtfParaFrame> paraFrame)
{
    m_emptyLine.Place(m_document, false);
    const int tail = m_cursor.position() - m_tables.BodyParagraph().paragraphStart;
    QTextFrame *frame = Insert(placement, placement.width);
    m_open = OpenFlow {frame, flow, building, m_tables.BodyParagraph(), tail, paraFrame};
    m_cursor.setPosition(frame->firstPosition());
    m_tables.SetBodyParagraph(RtfTablePlacement::Body {frame->firstPosition(), false, false});
}

// A positioned frame ends where a paragraph outside it begins, which takes
// the line the frame stands before; a table does too.
bool RtfFloatPlacement::EndsParaFrame(const RtfParaFormat &para) const
{
    return m_open && m_open->paraFrame && (para.frame != *m_open->paraFrame || para.inTable);
}

void RtfFloatPlacement::Close(RtfFlow &flow, RtfBuilding &building)
{
    m_emptyLine.Place(m_document, false);
    const OpenFlow open = *std::exchange(m_open, std::nullopt);
    flow = open.flow;
    building = open.building;
    RtfTablePlacement::Body body = open.body;
    body.paragraphStart = open.frame->lastPosition() + 1;
    m_tables.SetBodyParagraph(body);
    m_cursor.setPosition(body.paragraphStart + open.tail);
}

bool RtfFloatPlacement::HoldBeforeTable(const RtfParaFormat &para)
{
    if (para.inTable)
        MakeFloatHolder(m_cursor, m_cursor.blockCharFormat());
    return para.inTable;
}

void RtfFloatPlacement::Finish()
{
    if (m_lastFloat && m_cursor.block().length() == 1
        && m_cursor.position() == m_lastFloat->lastPosition() + 1)
        MakeFloatHolder(m_cursor, m_cursor.blockCharFormat());
    SettleFloats(m_document);
}
