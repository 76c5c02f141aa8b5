#pragma once

#include "notes/rtf/document/rtfblockformats.h"

#include <QtGlobal>

#include <optional>

// What the document sink keeps of the paragraph it builds (RtfParagraphText)
// and of the flow (the body, a cell, a float's paragraphs) that paragraph is
// in; a float's flow sets the anchor paragraph's aside until it ends
// (RtfFloatPlacement).

// The paragraph being built: its fonts' tallest line, whether any of its
// text falls back to another font, whether it holds a picture, a tab, and a
// decimal point after its first tab.
struct RtfBuilding
{
    qreal tallestOwnLine = 0;
    bool fallsBack = false;
    bool hasPicture = false;
    bool hasTab = false;
    bool pointAfterTab = false;
};

// What one flow carries from paragraph to paragraph; a new flow starts from
// none of it (RtfDocumentSink::StartFlow).
struct RtfFlow
{
    bool hasContent = false; // since the last paragraph or cell mark
    bool breakPending = false;
    std::optional<RtfLaidOutParagraph> blockFormat; // what the cursor's block has
    // The paragraph ended last, as spaced: its space after adds to the
    // next one's space before.
    std::optional<RtfLaidOutParagraph> previous;
    int lineBreaks = 0; // in the cursor's block
};
