#pragma once

#include "notes/rtf/document/rtfdocumentsink.h"
#include "notes/rtf/reader/rtfcontrolwords.h"
#include "notes/rtf/reader/rtfformatwords.h"
#include "notes/rtf/reader/rtfgroupstate.h"
#include "notes/rtf/reader/rtfheldcontent.h"
#include "notes/rtf/reader/rtfshapetext.h"

// The table words: a paragraph's place in a table (\intbl, \itap), the
// marks that end cells and rows, and the row definitions the sink keeps.
class RtfTableWords
{
public:
    RtfTableWords(RtfDocumentSink &sink, RtfGroupStack &groups, RtfHeldContent &held,
                  const RtfShapeText &shapeText, RtfFormatWords &formatWords);

    // `inText`: the group's text shows (the body, a list label).
    void Handle(RtfTableWord word, int value, bool hasValue, bool inText);

private:
    bool HandleShapeTextWord(RtfTableWord word, bool inText);

    RtfDocumentSink &m_sink;
    RtfGroupStack &m_groups;
    RtfHeldContent &m_held;
    const RtfShapeText &m_shapeText;
    RtfFormatWords &m_formatWords;
};
