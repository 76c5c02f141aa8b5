#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/destinations/rtfstylesheet.h"
#include "notes/rtf/reader/rtfcontrolwords.h"
#include "notes/rtf/reader/rtfgroupstate.h"
#include "notes/rtf/reader/rtfparawords.h"
#include "notes/rtf/reader/rtfshapetext.h"

#include <optional>

// The words that change the text's formats (characters, paragraphs,
// styles, list membership), applied to the current group's state; a
// paragraph's own attributes through RtfParaWords. A style's words in the
// style sheet go through the same code, on formats of their own.
class RtfFormatWords
{
public:
    // A text box's paragraphs stay where the box is anchored, whatever a
    // \pard or a style says.
    RtfFormatWords(RtfGroupStack &groups, const RtfStyleSheet &styles, const RtfShapeText &shapeText);

    // False for a word that is no format word.
    bool Handle(const RtfWordInfo &word, int value, bool hasValue);
    void ApplyStyleWord(RtfCharFormat &chr, RtfParaFormat &para, const RtfStyleWord &word);
    // A border word of a row or a cell (see RtfParaWords::TakeBorderWord).
    bool TakeParaBorderWord(RtfTableWord word, int value) { return m_paraWords.TakeBorderWord(word, value); }

private:
    void HandleCharWord(const RtfWordInfo &word, int value, bool hasValue);
    void HandleParaWord(const RtfWordInfo &word, int value, bool hasValue);
    void HandleStyleWord(const RtfWordInfo &word, int value);
    void HandleListWord(RtfListParagraphWord word, int value);

    RtfGroupStack &m_groups;
    const RtfStyleSheet &m_styles;
    const RtfShapeText &m_shapeText;
    RtfParaWords m_paraWords;
    // A paragraph's alignment and direction stated before its \sN (AbiWord
    // writes \qc\s28): they stay, as they would after it. Cleared by \pard.
    std::optional<RtfParaFormat::Align> m_statedAlign;
    std::optional<bool> m_statedDirection;
    // The characters' format as the last \sN or \plain left it: a \sN that
    // finds another keeps the format the file stated since.
    RtfCharFormat m_charBase;
};
