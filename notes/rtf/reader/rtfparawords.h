#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/rtfcontrolwords.h"
#include "notes/rtf/reader/rtfgroupstate.h"

// The words of a paragraph's own attributes (alignment, direction, indents
// and spacing, shading, tab stops, borders), applied to the current group's
// paragraph format. A tab stop and a border each take several words: what
// the words read so far leave for the words to come waits here until \pard.
class RtfParaWords
{
public:
    explicit RtfParaWords(RtfGroupStack &groups);

    // A word of a paragraph attribute (RtfFormatRole::ParaAttribute).
    void Handle(const RtfWordInfo &word, int value, bool hasValue);
    // \pard: nothing read before it waits for the words to come.
    void Reset() { m_pending = Pending(); }
    // A border word of a row or a cell: the paragraph border just picked
    // takes it if it can; any other ends the picking. True when it took it.
    bool TakeBorderWord(RtfTableWord word, int value);
    // A border picked by a style's words takes none of the body's words.
    void EndBorderPick() { m_pending.paraBorder = -1; }

private:
    void HandleTabWord(RtfParaFormat &para, RtfTabWord word, int value);
    void PickBorder(RtfParaBorder border);
    bool ApplyParaBorderWord(RtfTableWord word, int value);

    struct Pending
    {
        RtfTabStop nextTab; // the kind and leader read for the \tx to come
        int paraBorder = -1; // the RtfParaBorder that border style words change; -1: none
    };

    RtfGroupStack &m_groups;
    Pending m_pending;
};
