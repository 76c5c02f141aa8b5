#include "notes/rtf/document/rtffloat.h"

#include "notes/rtf/document/formatproperty.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>

namespace {

using FormatProperty::kFloat;
using FormatProperty::kFloatHolder;
using FormatProperty::kFloatWidth;

enum class RtfFloatKind : int { Picture = 1, TextBox = 2 }; // kFloat's values

// A text box's line round its text.
constexpr qreal kTextBoxBorder = 1;

} // namespace

QTextFrameFormat FloatFrameFormat(const RtfFloat &placement, qreal width)
{
    QTextFrameFormat format;
    format.setPosition(placement.alone                              ? QTextFrameFormat::InFlow
                           : placement.side == RtfFloat::Side::Left ? QTextFrameFormat::FloatLeft
                                                                    : QTextFrameFormat::FloatRight);
    format.setMargin(0);
    // Nothing stands beside a shape alone to keep a gap from.
    if (!placement.alone && placement.side == RtfFloat::Side::Left)
        format.setRightMargin(placement.gap);
    else if (!placement.alone)
        format.setLeftMargin(placement.gap);
    const bool line = placement.textBox && placement.border;
    format.setBorder(line ? kTextBoxBorder : 0);
    format.setBorderStyle(line ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    format.setPadding(placement.textBox ? placement.padding : 0);
    // Qt's frame width is its content's; a text box's width holds its line
    // and padding too.
    const qreal inside = placement.textBox ? 2 * (format.border() + format.padding()) : 0;
    format.setWidth(std::max<qreal>(1, width - inside));
    format.setProperty(kFloatWidth, std::max<qreal>(1, width - inside));
    format.setProperty(kFloat, int(placement.textBox ? RtfFloatKind::TextBox : RtfFloatKind::Picture));
    return format;
}

// Qt 6.4 lays out the paragraph after a float from the float's top,
// without the space above it or below the paragraph before: the float
// follows a line of no height, of the paragraph's own place, which keeps
// that space.
QTextFrame *InsertFloatFrame(QTextDocument *document, int paragraphStart, const QTextFrameFormat &format)
{
    const QTextBlock block = document->findBlock(paragraphStart);
    const QTextBlockFormat blockFormat = block.blockFormat();
    const QTextCharFormat charFormat = block.charFormat();
    QTextCursor at(document);
    at.setPosition(paragraphStart);
    QTextFrame *frame = at.insertFrame(format);
    QTextCursor holder(document);
    holder.setPosition(frame->firstPosition() - 1);
    MakeFloatHolder(holder, charFormat);
    QTextCursor after(document);
    after.setPosition(frame->lastPosition() + 1);
    after.setBlockFormat(blockFormat);
    after.setBlockCharFormat(charFormat);
    return frame;
}

void MakeFloatHolder(QTextCursor &cursor, const QTextCharFormat &chars)
{
    QTextBlockFormat low;
    low.setLineHeight(0, QTextBlockFormat::FixedHeight);
    low.setProperty(kFloatHolder, true);
    cursor.setBlockFormat(low);
    cursor.setBlockCharFormat(chars);
}

bool ReleaseFloatHolder(const QTextBlock &block)
{
    if (block.length() <= 1 || !IsFloatHolderLine(block))
        return false;
    QTextBlockFormat line;
    line.setTopMargin(block.blockFormat().topMargin());
    QTextCursor(block).setBlockFormat(line);
    return true;
}

std::optional<RtfFloat> FloatOfFrame(const RtfParaFrame &frame)
{
    if (frame.width <= 0 || frame.noWrap)
        return std::nullopt;
    RtfFloat placement;
    switch (frame.side) {
    case RtfParaFrame::Side::Left:
        placement.side = RtfFloat::Side::Left;
        break;
    case RtfParaFrame::Side::Right:
        placement.side = RtfFloat::Side::Right;
        break;
    case RtfParaFrame::Side::At:
        placement.side
            = frame.x + frame.width / 2 > kMiddleOfTextTwips ? RtfFloat::Side::Right : RtfFloat::Side::Left;
        break;
    case RtfParaFrame::Side::None:
    case RtfParaFrame::Side::Centre:
        return std::nullopt;
    }
    placement.width = TwipsToDocumentPixels(frame.width);
    placement.gap = TwipsToDocumentPixels(frame.gap);
    placement.textBox = true;
    return placement;
}

void SettleFloats(QTextDocument *document)
{
    for (const QTextFrame *frame : document->rootFrame()->childFrames()) {
        if (!IsFloatFrame(frame))
            continue;
        QTextBlock holder = document->findBlock(frame->firstPosition() - 1);
        const QTextBlock anchored = document->findBlock(frame->lastPosition() + 1);
        if (!holder.blockFormat().boolProperty(kFloatHolder) || !anchored.isValid()
            || anchored.blockFormat().boolProperty(kFloatHolder))
            continue;
        QTextBlockFormat above = holder.blockFormat();
        QTextBlockFormat own = anchored.blockFormat();
        above.setTopMargin(own.topMargin());
        own.setTopMargin(0);
        QTextCursor(holder).setBlockFormat(above);
        QTextCursor(anchored).setBlockFormat(own);
    }
}

bool IsFloatFrame(const QTextFrame *frame)
{
    return frame && frame->frameFormat().hasProperty(kFloat);
}

bool IsPictureFloatFrame(const QTextFrame *frame)
{
    return frame && frame->frameFormat().intProperty(kFloat) == int(RtfFloatKind::Picture);
}

bool IsFloatHolder(const QTextBlock &block)
{
    return block.length() == 1 && IsFloatHolderLine(block);
}

bool IsFloatHolderLine(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(kFloatHolder);
}

void FitFloats(QTextDocument *document, qreal width)
{
    const qreal body = width - 2 * document->documentMargin();
    for (QTextFrame *frame : document->rootFrame()->childFrames()) {
        if (!IsFloatFrame(frame))
            continue;
        QTextFrameFormat format = frame->frameFormat();
        const qreal content = format.doubleProperty(kFloatWidth);
        const qreal inside = 2 * (format.border() + format.padding());
        const qreal gap = format.leftMargin() + format.rightMargin();
        const bool fits = content + inside + gap + kLeastTextBesideFloat <= body;
        if (fits)
            continue;
        format.setPosition(QTextFrameFormat::InFlow);
        format.setLeftMargin(0);
        format.setRightMargin(0);
        if (IsPictureFloatFrame(frame))
            format.setWidth(content);
        else
            format.setWidth(std::min(content, std::max<qreal>(1, body - inside)));
        frame->setFrameFormat(format);
    }
}
