#pragma once

#include "notes/rtf/rtfcodepage.h"
#include "notes/rtf/rtfformat.h"

#include <QByteArray>
#include <QHash>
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
    static constexpr int kMaxColumns = 64;

    RtfDocumentSink(QTextDocument *document, const RtfTables &tables);
    ~RtfDocumentSink();
    Q_DISABLE_COPY_MOVE(RtfDocumentSink)

    void AppendBytes(QByteArrayView bytes, int codePage, const RtfCharFormat &chr, const RtfParaFormat &para);
    void AppendText(QStringView text, const RtfCharFormat &chr, const RtfParaFormat &para);
    void InsertImage(const QImage &image, const QSizeF &size, const RtfParaFormat &para);
    void EndParagraph(const RtfParaFormat &para);

    void DefineRow();
    void AddCellBoundary(int twips);
    void EndCell(const RtfParaFormat &para);
    void EndRow();

    // The font or colour table changed: formats made from them are stale.
    void TablesChanged();
    void Finish(const RtfParaFormat &para);

private:
    void PrepareContent(const RtfParaFormat &para);
    void StartBlock(const RtfParaFormat &para);
    void EnterTable();
    void LeaveTable();
    void MoveToCell();
    void TrimTable();
    void FlushRun();
    void DecodePendingBytes();
    void ApplyBlockFormat(const RtfParaFormat &para);
    QTextCharFormat CharFormatFor(const RtfCharFormat &format);
    QTextBlockFormat BlockFormatFor(const RtfParaFormat &format) const;

    QTextDocument *m_document;
    const RtfTables &m_tables;
    RtfDecoder m_decoder;
    QTextCursor m_cursor;

    QString m_runText;
    QByteArray m_runBytes;
    int m_runCodePage = 0;
    RtfCharFormat m_runFormat;
    QHash<RtfCharFormat, QTextCharFormat> m_charFormats;

    bool m_breakPending = false;
    std::optional<RtfParaFormat> m_blockFormat; // what the cursor's block has

    QTextTable *m_table = nullptr;
    std::vector<int> m_rowBoundaries;
    int m_row = 0;
    int m_column = 0;
    bool m_cellPositioned = false;
    bool m_rowPending = false;
    int m_images = 0;
    int m_lineBreaks = 0; // in the cursor's block
};
