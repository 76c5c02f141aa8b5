#pragma once

#include "notes/rtf/document/rtffloat.h"
#include "notes/rtf/document/rtfflowstate.h"
#include "notes/rtf/document/tables/rtftableplacement.h"

#include <optional>

class QTextBlock;
class QTextCursor;
class QTextDocument;
class QTextFrame;
class QTextImageFormat;
class RtfEmptyLine;

// The floats of the document the sink builds: each in a frame put before
// the paragraph it is anchored in, which goes on after it where the cursor
// was. A text box's paragraphs, or a positioned frame's, are a flow of their
// own in such a frame: the anchor paragraph's flow, and what the table
// placement keeps of it, wait aside until the float's flow closes.
class RtfFloatPlacement
{
public:
    // `emptyLine`: the sink's, placed as a float's flow opens and closes.
    RtfFloatPlacement(QTextDocument *document, QTextCursor &cursor, RtfTablePlacement &tables,
                      RtfEmptyLine &emptyLine);

    // Puts the picture in a float of its own where it can float (outside
    // tables and text boxes, within the limit of floats): the line that
    // holds it, or an invalid block where it cannot.
    QTextBlock InsertPicture(const RtfFloat &placement, const QTextImageFormat &picture);
    // Whether a float's flow could open here, and whether one is open.
    bool CanOpen() const;
    bool IsOpen() const { return m_open.has_value(); }
    // Where the positioned frame of `para`, whose flow has `hasContent`,
    // floats: none where it does not, or its flow cannot open here.
    std::optional<RtfFloat> ParaFrameFloat(const RtfParaFormat &para, bool hasContent) const;
    // Sets `flow` and `building` aside and moves the cursor into a new
    // float's frame, the positioned frame `paraFrame`'s where it has one; the
    // caller starts the float's flow afresh.
    void Open(const RtfFloat &placement, const RtfFlow &flow, const RtfBuilding &building,
              std::optional<RtfParaFrame> paraFrame = std::nullopt);
    // Whether the paragraph `para` begins outside the positioned frame whose
    // flow is open, which then ends.
    bool EndsParaFrame(const RtfParaFormat &para) const;
    // Closes the float's flow: the cursor goes back to the anchor paragraph,
    // and `flow` and `building` to what it had.
    void Close(RtfFlow &flow, RtfBuilding &building);
    // The positioned frame's flow closed before the table `para` starts: the
    // table follows the line the frame stands before, which is none of the
    // text. False where `para` is in no table.
    bool HoldBeforeTable(const RtfParaFormat &para);
    // The document is built: a float whose paragraph never came stands
    // before an empty line, which holds it and is no line of the text; the
    // space above each paragraph a float is anchored in goes above the float.
    void Finish();

private:
    QTextFrame *Insert(const RtfFloat &placement, qreal width);

    QTextDocument *m_document;
    QTextCursor &m_cursor;
    RtfTablePlacement &m_tables;
    RtfEmptyLine &m_emptyLine;
    // The float whose flow is open, and what the paragraph it is anchored
    // in goes on with after it.
    struct OpenFlow
    {
        QTextFrame *frame = nullptr;
        RtfFlow flow;
        RtfBuilding building;
        RtfTablePlacement::Body body;
        int tail = 0; // the paragraph's content before the float
        std::optional<RtfParaFrame> paraFrame; // the positioned frame it holds
    };
    std::optional<OpenFlow> m_open;
    int m_floats = 0;
    QTextFrame *m_lastFloat = nullptr;
};
