#include "notes/rtf/document/turnedtext.h"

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

// Far from the other marks' properties: several kinds of them are added
// side by side.
constexpr int kTurnProperty = QTextFormat::UserProperty + 0x4E0;
constexpr int kLineLengthProperty = QTextFormat::UserProperty + 0x4E1;
constexpr int kBottomPaddingProperty = QTextFormat::UserProperty + 0x4E2;
constexpr int kAcrossProperty = QTextFormat::UserProperty + 0x4E3;
constexpr int kTurnedTextProperty = QTextFormat::UserProperty + 0x4E4;
constexpr int kTurnedParagraphProperty = QTextFormat::UserProperty + 0x4E6;

// What hidden text would still show of itself across, each with where it
// is kept meanwhile.
constexpr std::array<std::pair<int, int>, 3> kTextKept {{
    {QTextFormat::ForegroundBrush, QTextFormat::UserProperty + 0x4E5},
    {QTextFormat::BackgroundBrush, QTextFormat::UserProperty + 0x4EE},
    {QTextFormat::TextUnderlineColor, QTextFormat::UserProperty + 0x4EF},
}};

// A hidden paragraph's properties, each with where it is kept meanwhile.
constexpr std::array<std::pair<int, int>, 7> kParagraphKept {{
    {QTextFormat::LineHeight, QTextFormat::UserProperty + 0x4E7},
    {QTextFormat::LineHeightType, QTextFormat::UserProperty + 0x4E8},
    {QTextFormat::BlockTopMargin, QTextFormat::UserProperty + 0x4E9},
    {QTextFormat::BlockBottomMargin, QTextFormat::UserProperty + 0x4EA},
    {QTextFormat::BlockLeftMargin, QTextFormat::UserProperty + 0x4EB},
    {QTextFormat::BlockRightMargin, QTextFormat::UserProperty + 0x4EC},
    {QTextFormat::TextIndent, QTextFormat::UserProperty + 0x4ED},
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
    format.setProperty(kTurnProperty, int(cell.turn));
    format.setProperty(kLineLengthProperty, cell.lineLength);
    format.setProperty(kBottomPaddingProperty, cell.bottomPadding);
    format.setProperty(kAcrossProperty, int(cell.across));
}

TurnedCell TurnedCellOf(const QTextTableCellFormat &format)
{
    TurnedCell cell;
    const int turn = format.intProperty(kTurnProperty);
    if (turn != int(TextTurn::Left) && turn != int(TextTurn::Right))
        return cell;
    cell.turn = TextTurn(turn);
    cell.lineLength = format.doubleProperty(kLineLengthProperty);
    cell.bottomPadding = format.doubleProperty(kBottomPaddingProperty);
    cell.across = Qt::Alignment(format.intProperty(kAcrossProperty)) & Qt::AlignVertical_Mask;
    return cell;
}

void HideTurnedText(QTextCharFormat &format)
{
    if (IsTurnedText(format))
        return;
    format.setProperty(kTurnedTextProperty, true);
    Keep(format, kTextKept);
    format.setForeground(Qt::transparent);
}

QTextCharFormat TurnedTextAcross(QTextCharFormat format)
{
    if (!IsTurnedText(format))
        return format;
    GiveBack(format, kTextKept);
    format.clearProperty(kTurnedTextProperty);
    return format;
}

bool IsTurnedText(const QTextCharFormat &format)
{
    return format.boolProperty(kTurnedTextProperty);
}

void HideTurnedParagraph(QTextBlockFormat &format)
{
    if (format.boolProperty(kTurnedParagraphProperty))
        return;
    format.setProperty(kTurnedParagraphProperty, true);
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
    if (!format.boolProperty(kTurnedParagraphProperty))
        return format;
    GiveBack(format, kParagraphKept);
    format.clearProperty(kTurnedParagraphProperty);
    return format;
}

bool HasTurnedCells(const QTextDocument &document)
{
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.begin(), formats.end(), [](const QTextFormat &format) {
        return format.hasProperty(kTurnProperty) || format.hasProperty(kTurnedTextProperty);
    });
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
                     {kTurnProperty, kLineLengthProperty, kBottomPaddingProperty, kAcrossProperty})
                    format.clearProperty(property);
                cell.setFormat(format);
            }
        }
        if (block.blockFormat().boolProperty(kTurnedParagraphProperty))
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
