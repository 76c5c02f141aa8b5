#pragma once

#include "notes/rtf/document/rtfformat.h"

#include <QtGlobal>

#include <optional>

class QTextBlock;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;
class QTextFrame;
class QTextFrameFormat;

// A shape that stands at one side of the text, which wraps beside it: a
// picture, or a text box with its paragraphs.
struct RtfFloat
{
    enum class Side : quint8 { Left, Right };
    Side side = Side::Left;
    qreal width = 0; // document pixels: a text box's; a picture is as wide as it shows
    qreal gap = 0; // between the shape and the text beside it
    bool textBox = false; // it holds paragraphs, not a picture
    bool border = false; // a line round a text box
    qreal padding = 0; // between that line and the text box's paragraphs
    // Text goes above and below it only: it stands in the flow, at the left,
    // before the paragraph it is anchored in.
    bool alone = false;
};

// Where no page is given, a shape placed by its left edge floats to the
// side of the middle of a US Letter page's text its centre is on.
inline constexpr int kMiddleOfTextTwips = 4320;

// Where a positioned paragraph's frame floats; none where no text goes
// beside it (as wide as the text, centred, or \nowrap).
std::optional<RtfFloat> FloatOfFrame(const RtfParaFrame &frame);

// The frame that holds a float of `width` pixels.
QTextFrameFormat FloatFrameFormat(const RtfFloat &placement, qreal width);

// Puts an empty frame of `format` before the paragraph that starts at
// `paragraphStart`, so that the paragraph's first line wraps beside it, and
// returns it. The paragraph keeps its formats; an empty line too low to see
// holds the frame.
QTextFrame *InsertFloatFrame(QTextDocument *document, int paragraphStart, const QTextFrameFormat &format);
// Makes the cursor's empty line one that holds a float: no line of the
// note's text, and no height. Typed into, it takes `chars`.
void MakeFloatHolder(QTextCursor &cursor, const QTextCharFormat &chars);
// A line holding a float that text was typed into becomes a line of its
// own, above the float; false where the block is no such line.
bool ReleaseFloatHolder(const QTextBlock &block);
// Once the document is built: the space above each paragraph a float is
// anchored in goes above the float, where Qt keeps it.
void SettleFloats(QTextDocument *document);

// Whether `frame` holds a float of the file's, floating or, where the box
// is too narrow for text beside it, set in the flow.
bool IsFloatFrame(const QTextFrame *frame);
// Whether it holds a picture float: its picture has no text.
bool IsPictureFloatFrame(const QTextFrame *frame);
// Whether `block` is the line that holds a float with nothing before it:
// no line of the note's text while it stays empty.
bool IsFloatHolder(const QTextBlock &block);
// Whether `block` is such a line, whatever it holds.
bool IsFloatHolderLine(const QTextBlock &block);

// The box is narrower than the page a file's shapes were set on: a float
// that leaves less than this beside it in a text area `width` pixels wide
// goes into the flow, with the text below it, and a text box no wider than
// the box.
inline constexpr qreal kLeastTextBesideFloat = 96; // an inch, as word processors keep
void FitFloats(QTextDocument *document, qreal width);
