#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/destinations/rtfstylesheet.h"
#include "notes/rtf/reader/rtfcontrolwords.h"
#include "notes/rtf/reader/rtfgroupstate.h"
#include "notes/rtf/reader/rtfshapetext.h"

// The words that change the text's formats (characters, paragraphs, tab
// stops, paragraph borders, styles, list membership), applied to the
// current group's state. A style's words in the style sheet go through the
// same code, on formats of their own.
class RtfFormatWords
{
public:
    // A text box's paragraphs stay where the box is anchored, whatever a
    // \pard or a style says.
    RtfFormatWords(RtfGroupStack &groups, const RtfStyleSheet &styles, const RtfShapeText &shapeText);

    // False for a word that is no format word.
    bool Handle(const RtfWordInfo &word, int value, bool hasValue);
    void ApplyStyleWord(RtfCharFormat &chr, RtfParaFormat &para, const RtfStyleWord &word);
    // A border word of a row or a cell: the paragraph border just picked
    // takes it if it can; any other ends the picking. True when it took it.
    bool TakeParaBorderWord(RtfTableWord word, int value);

private:
    void HandleCharWord(const RtfWordInfo &word, int value, bool hasValue);
    void HandleParaWord(const RtfWordInfo &word, int value, bool hasValue);
    void HandleTabWord(RtfParaFormat &para, RtfTabWord word, int value);
    void HandleStyleWord(const RtfWordInfo &word, int value);
    void HandleListWord(RtfListParagraphWord word, int value);
    void PickParaBorder(RtfParaBorder border);
    bool ApplyParaBorderWord(RtfTableWord word, int value);

    // What the words read so far leave for the words to come; \pard ends it.
    struct Pending
    {
        RtfTabStop nextTab; // the kind and leader read for the \tx to come
        int paraBorder = -1; // the RtfParaBorder that border style words change; -1: none
    };

    RtfGroupStack &m_groups;
    const RtfStyleSheet &m_styles;
    const RtfShapeText &m_shapeText;
    Pending m_pending;
};
