#pragma once

#include "notes/rtf/document/rtfblockformats.h"
#include "notes/rtf/document/rtfcharformats.h"
#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/document/rtflabelshift.h"
#include "notes/rtf/document/rtfparagraphcheck.h"
#include "notes/rtf/document/rtfparagraphedges.h"
#include "notes/rtf/document/rtfreadprofile.h"
#include "notes/rtf/document/rtfrunbuffer.h"
#include "notes/rtf/document/tables/rtftableplacement.h"

#include <QByteArrayView>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <optional>

class QImage;
class QSizeF;
class QTextDocument;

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

    // With `profile`, the time spent building in Qt's document is added to it.
    RtfDocumentSink(QTextDocument *document, const RtfTables &tables, RtfParagraphCheck check = {},
                    RtfReadProfile *profile = nullptr);
    ~RtfDocumentSink();
    Q_DISABLE_COPY_MOVE(RtfDocumentSink)

    void AppendBytes(QByteArrayView bytes, int codePage, const RtfCharFormat &chr, const RtfParaFormat &para);
    void AppendText(QStringView text, const RtfCharFormat &chr, const RtfParaFormat &para);
    void InsertImage(const QImage &image, const QSizeF &size, const RtfParaFormat &para);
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
    void DefineRow(int level, RtfTableWord word, int value, bool hasValue)
    {
        m_tablePlacement.DefineRow(level, word, value, hasValue);
    }
    // \cell and \row end level 1, \nestcell and \nestrow the paragraph's level.
    void EndCell(const RtfParaFormat &para, int level);
    void EndRow(int level);
    // Between a row's \trowd and its \row (see RtfTablePlacement::LevelOf).
    void SetRowOpen(bool open) { m_tablePlacement.SetRowOpen(open); }

    // \deftab: the distance between default tab stops.
    void SetDefaultTab(int twips);
    // The font or colour table changed: formats made from them are stale.
    void TablesChanged();
    void Finish(const RtfParaFormat &para);
    // True once the paragraph check said to stop.
    bool Stopped() const { return m_stopped; }
    // The read's profile, where it has one.
    RtfReadProfile *Profile() const { return m_profile; }

private:
    void PrepareContent(const RtfParaFormat &para);
    void StartBlock(const RtfParaFormat &para);
    void EnterTable();
    void LeaveTable();
    void MoveToCell(int level);
    void StartFlow();
    void InsertBlock(const QTextBlockFormat &format);
    void FlushRun();
    void InsertRun(const QString &text, const RtfCharFormat &chr);
    void InsertScripts(const QString &text, const RtfCharFormat &chr);
    void ApplyBlockFormat(const RtfParaFormat &para);
    RtfLaidOutParagraph Spaced(const RtfParaFormat &para);
    void MeasureRun(QStringView text, const RtfCharFormat &chr);

    QTextDocument *m_document;
    QTextCursor m_cursor;
    RtfRunBuffer m_run;
    RtfCharFormats m_formats;
    RtfBlockFormats m_blocks;

    // The paragraph being built: its fonts' tallest line, whether any of its
    // text falls back to another font, whether it holds a picture, a tab,
    // and a decimal point after its first tab.
    struct Building
    {
        qreal tallestOwnLine = 0;
        bool fallsBack = false;
        bool hasPicture = false;
        bool hasTab = false;
        bool pointAfterTab = false;
    };
    Building m_building;
    // What one flow (the body or one cell) carries from paragraph to
    // paragraph; a new flow starts from none of it (StartFlow).
    struct Flow
    {
        bool hasContent = false; // since the last paragraph or cell mark
        bool breakPending = false;
        std::optional<RtfLaidOutParagraph> blockFormat; // what the cursor's block has
        // The paragraph ended last, as spaced: its space after adds to the
        // next one's space before.
        std::optional<RtfLaidOutParagraph> previous;
        int lineBreaks = 0; // in the cursor's block
    };
    Flow m_flow;
    RtfLabelShift m_labelShift;

    bool m_noteRule = false; // until the notes' first paragraph ends
    RtfEmptyLine m_emptyLine;
    RtfParagraphCheck m_check;
    bool m_stopped = false;
    RtfReadProfile *m_profile;

    // Table content is collected there and built when the table ends.
    RtfTablePlacement m_tablePlacement;
    int m_images = 0;
};
