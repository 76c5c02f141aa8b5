#include "notes/notetext.h"

#include "notes/rtf/document/rtffloat.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// A block's text as seen: a line break inside the paragraph is a line
// break, and pictures (object replacement characters) show no character.
void AppendVisibleText(QString &text, const QTextBlock &block)
{
    QString own = block.text();
    if (own.contains(QChar::ObjectReplacementCharacter))
        own.remove(QChar::ObjectReplacementCharacter);
    if (own.contains(QChar::LineSeparator))
        own.replace(QChar::LineSeparator, kLineBreak);
    text += own;
}

// True when a cell of `cell`'s own row stands left of it: cells reaching
// down from a row above (a vertical merge) do not count.
bool FollowsCellOfItsRow(const QTextTable &table, const QTextTableCell &cell)
{
    for (int column = cell.column() - 1; column >= 0;) {
        const QTextTableCell left = table.cellAt(cell.row(), column);
        if (!left.isValid())
            return false;
        if (left.row() == cell.row())
            return true;
        column = left.column() - 1;
    }
    return false;
}

// What goes before `block` in the plain text: a tab when it starts a table
// cell other than the first of its row, a line break otherwise. (A table
// or other frame always has a block of its parent before it, so only the
// innermost frame matters.)
QString SeparatorBefore(const QTextBlock &block)
{
    const int position = block.position();
    if (const auto *table = qobject_cast<QTextTable *>(block.document()->frameAt(position))) {
        const QTextTableCell cell = table->cellAt(position);
        if (cell.isValid() && cell.column() > 0 && cell.firstPosition() == position
            && FollowsCellOfItsRow(*table, cell))
            return QStringLiteral("\t");
    }
    return kLineBreak;
}

// A floating picture's line, and the empty line that holds a float with
// nothing before it, are no lines of the text while nothing is typed into
// them: the picture is in the paragraph it floats beside.
bool IsTextLine(const QTextBlock &block)
{
    if (IsFloatHolder(block))
        return false;
    if (!IsPictureFloatFrame(block.document()->frameAt(block.position())))
        return true;
    const QString own = block.text();
    return std::any_of(own.begin(), own.end(),
                       [](QChar c) { return c != QChar::ObjectReplacementCharacter; });
}

} // namespace

QString NotesText(const QTextDocument &notes)
{
    // Without tables every separator is a line break: no need to look.
    const bool hasFrames = !notes.rootFrame()->childFrames().isEmpty();
    QString text;
    text.reserve(notes.characterCount() + notes.blockCount());
    bool first = true;
    for (QTextBlock block = notes.begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible() || (hasFrames && !IsTextLine(block)))
            continue;
        if (!first)
            text += hasFrames ? SeparatorBefore(block) : kLineBreak;
        AppendVisibleText(text, block);
        first = false;
    }
    return text;
}
