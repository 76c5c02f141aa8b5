#include "notes/notetext.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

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

} // namespace

QString NotesText(const QTextDocument &notes)
{
    // Without tables every separator is a line break: no need to look.
    const bool hasFrames = !notes.rootFrame()->childFrames().isEmpty();
    QString text;
    text.reserve(notes.characterCount() + notes.blockCount());
    bool first = true;
    for (QTextBlock block = notes.begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        if (!first)
            text += hasFrames ? SeparatorBefore(block) : kLineBreak;
        AppendVisibleText(text, block);
        first = false;
    }
    return text;
}
