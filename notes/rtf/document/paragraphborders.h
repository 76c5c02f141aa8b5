#pragma once

#include "notes/rtf/document/rtfformat.h"

#include <QColor>

#include <array>

class QTextBlockFormat;
class QTextFormat;

// A paragraph's border as its block format carries it for the notes box to
// draw (app/borderpainter.h), in the document's pixels.
struct ParagraphBorderLine
{
    enum class Style : quint8 { None, Single, Double, Dotted, Dashed };
    Style style = Style::None;
    qreal width = 0; // of one line
    qreal space = 0; // between the border and the text
    QColor colour; // invalid: the text's

    bool Drawn() const { return style != Style::None; }
    // Across the border: its line, or a double's two lines and the gap.
    qreal Thickness() const { return style == Style::Double ? 3 * width : width; }
    // From the text to the border's far edge.
    qreal Reach() const { return Drawn() ? space + Thickness() : 0; }
    bool operator==(const ParagraphBorderLine &other) const
    {
        return style == other.style && width == other.width && space == other.space && colour == other.colour;
    }
};

// By RtfParaBorder: top, left, bottom, right, between.
using ParagraphBorders = std::array<ParagraphBorderLine, 5>;

// The border as the box draws it: a double line whose lines are each under
// half a pixel (\brdrdb\brdrw5) shows as one line, as thick as its two lines
// and the gap together, so that the text stands where word processors put
// it; rounded up to two lines and a gap of a pixel each it would stand 3 px
// off where the file gives it one.
RtfBorder ShownBorder(const RtfBorder &border);
ParagraphBorderLine BorderLineFor(const RtfBorder &border, const RtfTables &tables);
// What a border adds to its paragraph's height, in twips.
int BorderReachTwips(const RtfBorder &border);
bool HasDrawnBorder(const RtfParaBorders &borders);

void SetParagraphBorders(QTextBlockFormat &format, const ParagraphBorders &borders);
ParagraphBorders ParagraphBordersOf(const QTextBlockFormat &format);
// The short rule word processors draw between the body and its notes: above
// the paragraph, a quarter of its width from its left edge, in the room
// this adds to its top margin.
void SetNoteRule(QTextBlockFormat &format);
bool HasNoteRule(const QTextBlockFormat &format);
constexpr qreal kNoteRuleRoom = 12; // pixels, the rule in the middle
// Whether `format` is a paragraph's with a border or the notes' rule.
bool HasParagraphBorders(const QTextFormat &format);
