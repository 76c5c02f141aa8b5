#include "notes/rtf/reader/rtftablewords.h"

#include "notes/rtf/document/rtflimits.h"

#include <algorithm>

RtfTableWords::RtfTableWords(RtfDocumentSink &sink, RtfGroupStack &groups, RtfHeldContent &held,
                             const RtfShapeText &shapeText, RtfFormatWords &formatWords)
    : m_sink(sink)
    , m_groups(groups)
    , m_held(held)
    , m_shapeText(shapeText)
    , m_formatWords(formatWords)
{ }

void RtfTableWords::Handle(RtfTableWord word, int value, bool hasValue, bool inText)
{
    const RtfGroupState &state = m_groups.State();
    const int level = state.para.inTable ? state.para.nestLevel : 1;
    if (HandleShapeTextWord(word, inText))
        return;
    switch (word) {
    case RtfTableWord::InTable:
        m_groups.Para().inTable = true;
        break;
    case RtfTableWord::Level: {
        RtfParaFormat &para = m_groups.Para();
        para.inTable = hasValue && value > 0;
        para.nestLevel = std::clamp(value, 1, RtfLimit::kMaxTableNesting);
        break;
    }
    case RtfTableWord::Cell:
        if (inText) {
            m_held.BeforeContent(state.para);
            m_sink.EndCell(state.para, 1);
            m_held.EndParagraphContent();
        }
        break;
    case RtfTableWord::NestedCell:
        if (inText) {
            m_held.BeforeContent(state.para);
            m_sink.EndCell(state.para, level);
            m_held.EndParagraphContent();
        }
        break;
    case RtfTableWord::Row:
        if (inText) {
            m_held.ReleaseHeld(state.para);
            m_sink.EndRow(1);
            m_sink.SetRowOpen(false);
            m_held.EndParagraphContent();
        }
        break;
    case RtfTableWord::NestedRow:
        // Written inside the nested row's properties, after its cells.
        if (inText) {
            m_held.ReleaseHeld(state.para);
            m_sink.EndRow(level);
            m_held.EndParagraphContent();
        }
        break;
    case RtfTableWord::RowDefaults:
        // A nested row's definition (in \nesttableprops) leaves the row
        // around it open, and one outside the text (in the font table,
        // say) opens none.
        if (inText && level == 1 && !state.reading.nestedTableProperties)
            m_sink.SetRowOpen(true);
        m_sink.DefineRow(level, word, value, hasValue);
        break;
    default:
        if (m_formatWords.TakeParaBorderWord(word, value))
            break;
        m_sink.DefineRow(level, word, value, hasValue);
        break;
    }
}

// In a text box anchored in a table cell the box's own table words would
// change the cell's table: its cell marks end paragraphs, the rest is left
// out. True for a word taken so.
bool RtfTableWords::HandleShapeTextWord(RtfTableWord word, bool inText)
{
    if (!m_shapeText.InTableCell())
        return false;
    if ((word == RtfTableWord::Cell || word == RtfTableWord::NestedCell) && inText) {
        const RtfGroupState &state = m_groups.State();
        m_held.BeforeContent(state.para);
        m_sink.EndParagraph(state.para, &state.chr);
    }
    return true;
}
