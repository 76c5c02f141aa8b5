#include "notes/rtf/document/turnedtext.h"

#include "notes/rtf/document/formatproperty.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

namespace P = FormatProperty;

// What hidden text would still show of itself across, each with where it
// is kept meanwhile.
constexpr std::array<std::pair<int, int>, 3> kTextKept {{
    {QTextFormat::ForegroundBrush, P::kTurnedForeground},
    {QTextFormat::BackgroundBrush, P::kTurnedBackground},
    {QTextFormat::TextUnderlineColor, P::kTurnedUnderlineColour},
}};

// A hidden paragraph's properties, each with where it is kept meanwhile.
constexpr std::array<std::pair<int, int>, 7> kParagraphKept {{
    {QTextFormat::LineHeight, P::kTurnedLineHeight},
    {QTextFormat::LineHeightType, P::kTurnedLineHeightType},
    {QTextFormat::BlockTopMargin, P::kTurnedTopMargin},
    {QTextFormat::BlockBottomMargin, P::kTurnedBottomMargin},
    {QTextFormat::BlockLeftMargin, P::kTurnedLeftMargin},
    {QTextFormat::BlockRightMargin, P::kTurnedRightMargin},
    {QTextFormat::TextIndent, P::kTurnedTextIndent},
}};

template <size_t N>
void Keep(QTextFormat &format, const std::array<std::pair<int, int>, N> &kept)
{
    for (const auto &[property, keeping] : kept) {
        if (format.hasProperty(property))
            format.setProperty(keeping, format.property(property));
        format.clearProperty(property);
    }
}

template <size_t N>
void GiveBack(QTextFormat &format, const std::array<std::pair<int, int>, N> &kept)
{
    for (const auto &[property, keeping] : kept) {
        if (format.hasProperty(keeping))
            format.setProperty(property, format.property(keeping));
        else
            format.clearProperty(property);
        format.clearProperty(keeping);
    }
}

} // namespace

void SetTurnedCell(QTextTableCellFormat &format, const TurnedCell &cell)
{
    if (cell.turn == TextTurn::None)
        return;
    format.setProperty(P::kTurn, int(cell.turn));
    format.setProperty(P::kTurnLineLength, cell.lineLength);
    format.setProperty(P::kTurnBottomPadding, cell.bottomPadding);
    format.setProperty(P::kTurnAcross, int(cell.across));
}

TurnedCell TurnedCellOf(const QTextTableCellFormat &format)
{
    TurnedCell cell;
    const int turn = format.intProperty(P::kTurn);
    if (turn != int(TextTurn::Left) && turn != int(TextTurn::Right))
        return cell;
    cell.turn = TextTurn(turn);
    cell.lineLength = format.doubleProperty(P::kTurnLineLength);
    cell.bottomPadding = format.doubleProperty(P::kTurnBottomPadding);
    cell.across = Qt::Alignment(format.intProperty(P::kTurnAcross)) & Qt::AlignVertical_Mask;
    return cell;
}

void HideTurnedText(QTextCharFormat &format)
{
    if (IsTurnedText(format))
        return;
    format.setProperty(P::kTurnedText, true);
    Keep(format, kTextKept);
    format.setForeground(Qt::transparent);
}

QTextCharFormat TurnedTextAcross(QTextCharFormat format)
{
    if (!IsTurnedText(format))
        return format;
    GiveBack(format, kTextKept);
    format.clearProperty(P::kTurnedText);
    return format;
}

bool IsTurnedText(const QTextCharFormat &format)
{
    return format.boolProperty(P::kTurnedText);
}

void HideTurnedParagraph(QTextBlockFormat &format)
{
    if (format.boolProperty(P::kTurnedParagraph))
        return;
    format.setProperty(P::kTurnedParagraph, true);
    Keep(format, kParagraphKept);
    // Lines of no height: the cell's padding alone makes the row's height.
    // Without margins the paragraph spans the cell's text area, which is
    // where the box draws it turned.
    format.setLineHeight(0, QTextBlockFormat::ProportionalHeight);
    format.setTopMargin(0);
    format.setBottomMargin(0);
    format.setLeftMargin(0);
    format.setRightMargin(0);
    format.setTextIndent(0);
}

QTextBlockFormat TurnedParagraphAcross(QTextBlockFormat format)
{
    if (!format.boolProperty(P::kTurnedParagraph))
        return format;
    GiveBack(format, kParagraphKept);
    format.clearProperty(P::kTurnedParagraph);
    return format;
}

bool IsTurned(const QTextFormat &format)
{
    return format.hasProperty(P::kTurn) || format.hasProperty(P::kTurnedText);
}

bool HasTurnedCells(const QTextDocument &document)
{
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.begin(), formats.end(), IsTurned);
}

void SetTurnedTextAcross(QTextDocument &document)
{
    QTextCursor cursor(&document);
    std::vector<std::pair<int, int>> texts; // where turned text starts and ends
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        if (QTextTable *table = cursor.currentTable()) {
            QTextTableCell cell = table->cellAt(block.position());
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            if (const TurnedCell turned = TurnedCellOf(format); turned.turn != TextTurn::None) {
                format.setBottomPadding(turned.bottomPadding);
                for (const int property :
                     {P::kTurn, P::kTurnLineLength, P::kTurnBottomPadding, P::kTurnAcross})
                    format.clearProperty(property);
                cell.setFormat(format);
            }
        }
        if (block.blockFormat().boolProperty(P::kTurnedParagraph))
            cursor.setBlockFormat(TurnedParagraphAcross(block.blockFormat()));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (IsTurnedText(fragment.charFormat()))
                texts.emplace_back(fragment.position(), fragment.position() + fragment.length());
        }
    }
    // Formats change once every fragment is found: a change merges fragments.
    for (const auto &[start, end] : texts) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(TurnedTextAcross(cursor.charFormat()));
    }
}
