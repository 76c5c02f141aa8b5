#pragma once

#include <QColor>
#include <QPointF>
#include <QTextBlock>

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
    // own.
    void (*paint)(QPainter &painter, const QTextBlock &block, QPointF topLeft, const QColor &textColour);
};

// A block of the notes in sight, and where its layout sits in the document
// (blockBoundingRect).
struct BlockInSight
{
    QTextBlock block;
    QPointF topLeft;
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
    // Draws the marks of `phase` of each block, in the list's order.
    void Paint(QPainter &painter, MarkPhase phase, const std::vector<BlockInSight> &blocks,
               const QColor &textColour) const;

private:
    std::vector<const NoteMark *> m_marks;
};
