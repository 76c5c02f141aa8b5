#include "app/richtextbox.h"

#include "notes/plaintext.h"
#include "notes/rtf/rtfreader.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <memory>
#include <optional>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Shows the busy cursor for as long as it lives.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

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

// Far beyond any notes a user keeps: a file this large is something else
// picked by mistake, and building a document from it would exhaust memory.
constexpr qint64 kLargestFile = qint64(256) * 1024 * 1024;

std::optional<QByteArray> ReadWholeFile(const QString &name, QString *reason)
{
    // Opening a pipe or a device would wait or never end: only a regular
    // file (or a link to one) is read.
    const QFileInfo info(name);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        *reason = QObject::tr("It is not a regular file.");
        return std::nullopt;
    }
    if (info.size() > kLargestFile) {
        *reason
            = QObject::tr("It is larger than %1 MB, too large for the notes box.").arg(kLargestFile >> 20);
        return std::nullopt;
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent)
    : QTextEdit(parent)
{ }

QString RichTextBox::Text() const
{
    const QTextDocument *notes = document();
    // Without tables every separator is a line break: no need to look.
    const bool hasFrames = !notes->rootFrame()->childFrames().isEmpty();
    QString text;
    text.reserve(notes->characterCount() + notes->blockCount());
    bool first = true;
    for (QTextBlock block = notes->begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        if (!first)
            text += hasFrames ? SeparatorBefore(block) : kLineBreak;
        AppendVisibleText(text, block);
        first = false;
    }
    return text;
}

FileResult RichTextBox::LoadFile(const QString &name, int type)
{
    const BusyCursor busy;
    QString reason;
    const std::optional<QByteArray> bytes = ReadWholeFile(name, &reason);
    if (!bytes)
        return FileResult::Failed(reason);

    auto fresh = std::make_unique<QTextDocument>();
    fresh->setDefaultFont(font());
    // Building a large document with undo on would record every step of it.
    fresh->setUndoRedoEnabled(false);
    if (type == 0 && LooksLikeRtf(*bytes))
        ReadRtf(*bytes, fresh.get());
    else
        fresh->setPlainText(PlainTextFromBytes(*bytes));
    fresh->setUndoRedoEnabled(true);
    replaceDocument(fresh.release());
    return {};
}

// Hands the box a new document and frees the old one, rather than copying a
// possibly huge document's content over.
void RichTextBox::replaceDocument(QTextDocument *fresh)
{
    // The box's first document belongs to its inner control, which deletes
    // it as soon as it is replaced; later ones are ours to delete.
    QTextDocument *old = document();
    const bool ours = old->parent() == this;
    fresh->setParent(this);
    setDocument(fresh);
    if (ours)
        delete old;
}
