#pragma once

#include "notes/rtf/document/rtfblockformats.h"
#include "notes/rtf/document/rtfcharformats.h"
#include "notes/rtf/document/rtffloat.h"
#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/document/rtflabelshift.h"
#include "notes/rtf/document/rtfparagraphcheck.h"
#include "notes/rtf/document/rtfparagraphedges.h"
#include "notes/rtf/document/rtfrunbuffer.h"
#include "notes/rtf/document/tables/rtftablelayout.h"

#include <QByteArrayView>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <optional>

class QImage;
class QSizeF;
class QTextDocument;
class QTextFrame;
class QTextTable;

// Builds a QTextDocument from what the interpreter reads. Text arrives in
// pieces with its formats; pieces with the same format are joined and
// inserted in one call, and bytes are decoded a run at a time.
//
// A paragraph mark does not open a new block at once: the block is made when
// something follows, so a file ending in \par shows no empty last line, just
// as word processors show it.
class RtfDocumentSink
{
public:
    using LaidOutParagraph = RtfLaidOutParagraph;

    RtfDocumentSink(QTextDocument *document, const RtfTables &tables, RtfParagraphCheck check = {});
    ~RtfDocumentSink();
    Q_DISABLE_COPY_MOVE(RtfDocumentSink)

    void AppendBytes(QByteArrayView bytes, int codePage, const RtfCharFormat &chr, const RtfParaFormat &para);
    void AppendText(QStringView text, const RtfCharFormat &chr, const RtfParaFormat &para);
    // With a `placement`, the picture floats beside the paragraph it is
    // anchored in, outside tables and text boxes; true when it does.
    bool InsertImage(const QImage &image, const QSizeF &size, const RtfParaFormat &para,
                     const RtfFloat *placement = nullptr);
    // A text box's paragraphs go into a frame that floats beside the
    // paragraph `anchor`, until EndTextBox. False where it cannot float (in a
    // table, in another text box): its paragraphs then go on in the flow.
    // Paragraphs of a positioned frame (RtfParaFrame) go into one the same
    // way, until a paragraph outside it begins.
    bool BeginTextBox(const RtfFloat &placement, const RtfParaFormat &anchor);
    void EndTextBox(const RtfParaFormat &para);
    // `mark`: the paragraph mark's character format, which an empty
    // paragraph's line takes; none keeps the one it has.
    void EndParagraph(const RtfParaFormat &para, const RtfCharFormat *mark = nullptr);
    // A list item's label comes between these: `justify` 1 centres it on
    // the first line's indent, 2 ends it there (RtfListLevel::justify).
    void BeginLabel(int justify);
    void EndLabel();
    // Ends the paragraph, or the table, the text is in, so that what follows
    // starts a paragraph of its own; nothing when none is open.
    void EndOpenParagraph(const RtfParaFormat &para);
    // The notes follow the body: their first paragraph gets the rule above.
    void StartNotes() { m_noteRule = true; }
    // Ends the paragraph being built, in a cell too, where it holds anything,
    // so that what follows starts a paragraph of its own.
    void BreakParagraph(const RtfParaFormat &para);

    // A word of the row definition for tables of nesting level `level`.
    void DefineRow(int level, RtfTableWord word, int value, bool hasValue);
    // \cell and \row end level 1, \nestcell and \nestrow the paragraph's level.
    void EndCell(const RtfParaFormat &para, int level);
    void EndRow(int level);
    // Between a row's \trowd and its \row (see LevelOf).
    void SetRowOpen(bool open);

    // \deftab: the distance between default tab stops.
    void SetDefaultTab(int twips);
    // The font or colour table changed: formats made from them are stale.
    void TablesChanged();
    void Finish(const RtfParaFormat &para);
    // True once the paragraph check said to stop.
    bool Stopped() const { return m_stopped; }

private:
    void PrepareContent(const RtfParaFormat &para);
    int LevelOf(const RtfParaFormat &para);
    void StartBlock(const RtfParaFormat &para);
    void EnterTable();
    void LeaveTable();
    void MoveToCell(int level);
    void InsertBlock(const QTextBlockFormat &format);
    void FlushRun();
    void InsertRun(const QString &text, const RtfCharFormat &chr);
    void InsertScripts(const QString &text, const RtfCharFormat &chr);
    void ApplyBlockFormat(const RtfParaFormat &para);
    RtfLaidOutParagraph Spaced(const RtfParaFormat &para);
    void MeasureRun(QStringView text, const RtfCharFormat &chr);
    QTextFrame *InsertFloat(const RtfFloat &placement, qreal width);
    void OpenFloatFlow(const RtfFloat &placement);
    void EnterParaFrame(const RtfParaFormat &para);

    QTextDocument *m_document;
    QTextCursor m_cursor;
    RtfRunBuffer m_run;
    RtfCharFormats m_formats;
    RtfBlockFormats m_blocks;

    // The paragraph being built: its fonts' tallest line, whether any of its
    // text falls back to another font, and whether it holds a picture.
    struct Building
    {
        qreal tallestOwnLine = 0;
        bool fallsBack = false;
        bool hasPicture = false;
    };
    Building m_building;
    // What one flow (the body or one cell) carries from paragraph to
    // paragraph; a new flow starts from none of it.
    struct Flow
    {
        bool breakPending = false;
        std::optional<RtfLaidOutParagraph> blockFormat; // what the cursor's block has
        // The paragraph ended last, as spaced: its space after adds to the
        // next one's space before.
        std::optional<RtfLaidOutParagraph> previous;
        int lineBreaks = 0; // in the cursor's block
    };
    Flow m_flow;
    RtfLabelShift m_labelShift;

    bool m_paragraphHasContent = false; // since the last paragraph or cell mark
    bool m_noteRule = false; // until the notes' first paragraph ends
    // The paragraph being built is the first after a table.
    bool m_afterTable = false;
    RtfEmptyLine m_emptyLine;
    // The table built last, for the space around it the paragraphs beside it
    // ask for; the space after the paragraph before the table being read.
    QPointer<QTextTable> m_lastTable;
    qreal m_spaceAboveTable = 0;
    RtfParagraphCheck m_check;
    bool m_stopped = false;

    // Table content is collected here and built when the table ends.
    RtfTableLayout m_table;
    bool m_cellPositioned = false;
    // The row between its \trowd and its \row (see LevelOf).
    struct Row
    {
        bool open = false;
        bool inTable = false; // a cell of it ended marked \intbl
        bool left = false; // content has left it
    };
    Row m_row;
    // Where the current paragraph outside tables starts, and whether a
    // paragraph mark of its own comes before it: text of a paragraph whose
    // \intbl comes late moves into the cell.
    int m_paragraphStart = 0;
    bool m_paragraphAfterBreak = false;
    int m_images = 0;
    // The text box being read, and what the paragraph it is anchored in
    // goes on with after it.
    struct TextBox
    {
        QTextFrame *frame = nullptr;
        Flow flow;
        Building building;
        bool paragraphHasContent = false;
        bool paragraphAfterBreak = false;
        bool afterTable = false;
        int tail = 0; // the paragraph's content before the box
    };
    std::optional<TextBox> m_textBox;
    // The positioned frame whose paragraphs the text box holds.
    std::optional<RtfParaFrame> m_paraFrame;
    int m_floats = 0;
    QTextFrame *m_lastFloat = nullptr;
};
