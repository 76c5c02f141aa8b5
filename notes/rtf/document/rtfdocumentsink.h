#pragma once

#include "notes/encoding/codepage.h"
#include "notes/rtf/document/rtffontbudget.h"
#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/document/rtfparagraphcheck.h"
#include "notes/rtf/document/tables/rtftablelayout.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <optional>
#include <vector>

class QImage;
class QSizeF;
class QTextDocument;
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
    // A paragraph as the sink lays it out: its format spaced as word
    // processors space paragraphs (see Spaced), and the share of Qt's line
    // height that is its font's own (see LinesOf), in thousandths.
    struct LaidOutParagraph
    {
        RtfParaFormat para;
        int lineShare = 1000;
        // Single-spaced lines of a paragraph some of whose characters come
        // from a fallback font: as tall as its own fonts' lines (pixels).
        qreal ownLine = 0;
        // A list label centred on or ending at the first line's indent:
        // how far the line starts before it (pixels).
        qreal labelShift = 0;
        bool noteRule = false; // the first paragraph of the notes: the rule above it

        bool operator==(const LaidOutParagraph &other) const
        {
            return lineShare == other.lineShare && ownLine == other.ownLine && labelShift == other.labelShift
                && noteRule == other.noteRule && para == other.para;
        }
    };

    RtfDocumentSink(QTextDocument *document, const RtfTables &tables, RtfParagraphCheck check = {});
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
    void DecodePendingBytes();
    void ApplyBlockFormat(const RtfParaFormat &para);
    void DropStopsOfManyTabs();
    QTextCharFormat CharFormatFor(const RtfCharFormat &format);
    QTextCharFormat Cached(const RtfCharFormat &rtf, const QTextCharFormat &format);
    QTextCharFormat UncachedFormatFor(const RtfCharFormat &rtf);
    QTextBlockFormat BlockFormatOf(const LaidOutParagraph &paragraph);
    QTextBlockFormat BlockFormatFor(const LaidOutParagraph &paragraph) const;
    LaidOutParagraph Spaced(const RtfParaFormat &para);
    // A format's single lines: the share of Qt's line that is its font's own
    // (in thousandths), and how tall Qt then makes them, in pixels.
    struct FontLines
    {
        int share = 1000;
        qreal single = 0;
    };
    FontLines LinesOf(const RtfCharFormat &chr);
    void MeasureRun(QStringView text, const RtfCharFormat &chr);
    bool FallsBack(QStringView text, const RtfCharFormat &chr);
    void ShapeEmptyParagraph(const RtfCharFormat &mark);
    void PlaceEmptyLine(bool beforeTable);
    void SpaceBelowTable(qreal pixels);
    void DropSpaceAfterBefore(const RtfParaFormat &next);
    void JoinBorders(const RtfParaFormat &next);
    void MakeRoomForTopBorder();
    void SetBorders(QTextBlockFormat &format, const RtfParaBorders &borders) const;

    QTextDocument *m_document;
    const RtfTables &m_tables;
    CodePageDecoder m_decoder;
    QTextCursor m_cursor;

    QString m_runText;
    QByteArray m_runBytes;
    int m_runCodePage = 0;
    RtfCharFormat m_runFormat;
    QHash<RtfCharFormat, QTextCharFormat> m_charFormats;
    RtfFontBudget m_fonts;
    QHash<RtfCharFormat, FontLines> m_fontLines; // by the format's font part alone
    std::optional<std::pair<RtfCharFormat, FontLines>> m_lastFontLines; // looked up last
    QHash<RtfCharFormat, bool> m_fallsBack; // East Asian text falls back to another font; likewise
    // The paragraph being built: its fonts' tallest line, whether any of its
    // text falls back to another font, and whether it holds a picture.
    qreal m_tallestOwnLine = 0;
    bool m_paragraphFallsBack = false;
    bool m_paragraphHasPicture = false;

    bool m_breakPending = false;
    bool m_paragraphHasContent = false; // since the last paragraph or cell mark
    bool m_noteRule = false; // until the notes' first paragraph ends
    // The label being appended, measured up to its tab; and the current
    // paragraph's shift for it (LaidOutParagraph::labelShift).
    int m_labelJustify = 0;
    bool m_measuringLabel = false;
    qreal m_labelWidth = 0;
    qreal m_labelShift = 0;
    std::optional<LaidOutParagraph> m_blockFormat; // what the cursor's block has
    std::optional<std::pair<LaidOutParagraph, QTextBlockFormat>> m_lastBlockFormat; // made last
    // The paragraph ended last in the same flow (the body or one cell), as
    // spaced: its space after adds to the next one's space before.
    std::optional<LaidOutParagraph> m_previous;
    // The paragraph being built is the first after a table.
    bool m_afterTable = false;
    // An empty one's line, where it is, until what follows it is known.
    struct EmptyLine
    {
        int position;
        qreal pixels;
        bool afterTable;
    };
    std::optional<EmptyLine> m_emptyLine;
    // The table built last, for the space around it the paragraphs beside it
    // ask for; the space after the paragraph before the table being read.
    QPointer<QTextTable> m_lastTable;
    qreal m_spaceAboveTable = 0;
    RtfParagraphCheck m_check;
    bool m_stopped = false;
    int m_defaultTab = 720; // twips between default stops

    // Table content is collected here and built when the table ends.
    RtfTableLayout m_table;
    bool m_cellPositioned = false;
    bool m_rowOpen = false;
    bool m_rowInTable = false; // a cell of the open row ended marked \intbl
    bool m_rowLeft = false; // content has left the open row (LevelOf)
    // Where the current paragraph outside tables starts, and whether a
    // paragraph mark of its own comes before it: text of a paragraph whose
    // \intbl comes late moves into the cell.
    int m_paragraphStart = 0;
    bool m_paragraphAfterBreak = false;
    int m_images = 0;
    int m_lineBreaks = 0; // in the cursor's block
};
