#pragma once

#include "notes/rtf/document/rtfblockformats.h"
#include "notes/rtf/document/rtfcharformats.h"
#include "notes/rtf/document/rtffloat.h"
#include "notes/rtf/document/rtffloatplacement.h"
#include "notes/rtf/document/rtfflowstate.h"
#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/document/rtfparagraphcheck.h"
#include "notes/rtf/document/rtfparagraphedges.h"
#include "notes/rtf/document/rtfparagraphtext.h"
#include "notes/rtf/document/rtfreadprofile.h"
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
    void ApplyBlockFormat(const RtfParaFormat &para);
    RtfLaidOutParagraph Spaced(const RtfParaFormat &para);
    // The paragraphs that follow go into a float of their own, where one
    // can open here: false where none can.
    bool OpenFloatFlow(const RtfFloat &placement, std::optional<RtfParaFrame> paraFrame = std::nullopt);

    QTextDocument *m_document;
    QTextCursor m_cursor;
    RtfCharFormats m_formats;
    RtfBlockFormats m_blocks;
    RtfFlow m_flow;

    bool m_noteRule = false; // until the notes' first paragraph ends
    RtfEmptyLine m_emptyLine;
    RtfParagraphCheck m_check;
    bool m_stopped = false;
    RtfReadProfile *m_profile;

    // Table content is collected there and built when the table ends.
    RtfTablePlacement m_tablePlacement;
    // The paragraph's text, collected a run at a time.
    RtfParagraphText m_text;
    // Pictures and text boxes the text wraps round, and their flows.
    RtfFloatPlacement m_floats;
    int m_images = 0;
};
