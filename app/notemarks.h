#pragma once

#include "app/notesinsight.h"

#include <QColor>
#include <QPointF>

#include <vector>

class QPainter;
class QTextDocument;
class QTextFormat;

// What the notes box draws of the notes itself, beside what Qt draws: Qt
// leaves a tab's space empty, knows no bar tabs, draws no border round a
// paragraph and underlines once. A mark is kept in the formats of the
// paragraphs or text that have it (notes/rtf/document), and the box draws
// it block by block, for the blocks in sight, with a painter of its own
// here in app/. The list of marks is in notemarks.cpp.

// Whether a mark is drawn before Qt draws the text, so that the text covers
// it (as a shadow), or after, over the text (as a leader, a border). Qt
// fills the box's background first, and a paragraph's or a cell's shading
// with the text: a mark under the text lies under those too.
enum class MarkPhase : quint8 { UnderText, OverText };

struct NoteMark
{
    MarkPhase phase;
    // Whether `format` has the mark; a document has it where any of its
    // formats does.
    bool (*in)(const QTextFormat &format);
    // Draws the mark of a block that is laid out, where `topLeft` is the
    // block's place in the document (blockBoundingRect), in the document's
    // coordinates; `textColour` is the colour of text that has none of its
    // own. Most marks belong to a paragraph or its text and are drawn so.
    void (*paint)(QPainter &painter, const QTextBlock &block, QPointF topLeft, const QColor &textColour);
    // Or draws the marks of all that is in sight at once, for a mark whose
    // blocks may lie out of sight while it shows (a turned cell's text is
    // laid out at the top of its cell, and drawn down its whole row).
    void (*paintInSight)(QPainter &painter, const NotesInSight &sight) = nullptr;
};

// The marks one document has.
class NoteMarks
{
public:
    NoteMarks() = default;
    // Looked up in the document's formats, which Qt keeps once each, not in
    // its blocks: plain notes have none, and cost nothing more to paint.
    explicit NoteMarks(const QTextDocument &document);

    bool IsEmpty() const { return m_marks.empty(); }
    bool Has(MarkPhase phase) const;
    // Draws the marks of `phase` of what is in sight, in the list's order.
    void Paint(QPainter &painter, MarkPhase phase, const NotesInSight &sight) const;

private:
    std::vector<const NoteMark *> m_marks;
};
