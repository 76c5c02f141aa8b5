#pragma once

#include "notes/rtf/document/rtfdocumentsink.h"
#include "notes/rtf/document/rtffloat.h"
#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/rtfgroupstate.h"

#include <optional>

// A text box's text (\shptxt) shows as paragraphs of its own where the box
// is anchored, in the anchor's table cell if it is in one; the list item it
// may interrupt goes on after it. A box the text wraps round floats beside
// the paragraph it is anchored in, outside tables.
class RtfShapeText
{
public:
    RtfShapeText(RtfDocumentSink &sink, RtfGroupStack &groups);

    // \shptxt: the current group's text is the text box's, which floats
    // where `placement` says.
    void Start(const std::optional<RtfFloat> &placement);
    // The group at `depth` is about to close.
    void GroupClosing(qsizetype depth);
    // A shape's properties (\shpinst) begin: a new shape, whose text is not
    // shown yet.
    void ShapeStarted() { m_shown = false; }
    // The shape just read showed its text: its result (\shprslt) is a copy.
    bool Shown() const { return m_shown; }
    // Whether the text read now is a text box's.
    bool Reading() const { return m_anchor.has_value(); }
    bool InTableCell() const { return m_anchor && m_anchor->inTable; }
    void KeepAnchor(RtfParaFormat &para) const;

private:
    struct Anchor
    {
        qsizetype depth = 0; // of the \shptxt group
        bool inTable = false;
        int nestLevel = 1;
        bool floats = false;
    };

    RtfDocumentSink &m_sink;
    RtfGroupStack &m_groups;
    std::optional<Anchor> m_anchor;
    bool m_shown = false;
};
