#include "notes/rtf/document/rtfparagraphtext.h"

#include "notes/rtf/document/tables/rtftableplacement.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

RtfParagraphText::RtfParagraphText(QTextDocument *document, QTextCursor &cursor, RtfCharFormats &formats,
                                   RtfTablePlacement &tables, RtfReadProfile *profile)
    : m_document(document)
    , m_cursor(cursor)
    , m_formats(formats)
    , m_tables(tables)
    , m_profile(profile)
{ }

void RtfParagraphText::UseFormat(const RtfCharFormat &chr)
{
    if (chr == m_run.Format())
        return;
    Flush();
    m_run.SetFormat(chr);
}

void RtfParagraphText::AppendBytes(QByteArrayView bytes, int codePage)
{
    if (m_run.AppendBytes(bytes, codePage))
        Flush();
}

void RtfParagraphText::AppendText(QStringView text)
{
    if (m_run.AppendText(text))
        Flush();
}

void RtfParagraphText::Flush()
{
    const QString *text = m_run.Take();
    if (!text)
        return;
    const RtfBuildTime building(m_profile);
    if (HasComplexScriptFormat(m_run.Format()))
        InsertScripts(*text, m_run.Format());
    else
        InsertRun(*text, m_run.Format());
    m_run.Clear();
}

void RtfParagraphText::BeginLabel(int justify)
{
    Flush();
    m_labelShift.Begin(justify);
}

void RtfParagraphText::EndLabel()
{
    Flush();
    m_labelShift.End();
}

void RtfParagraphText::EndParagraph(const RtfParaFormat &para, RtfLaidOutParagraph &layout)
{
    layout.labelShift = m_labelShift.Take();
    const RtfBuilding built = TakeBuilding();
    if (built.fallsBack && para.lineSpacing == 0)
        layout.ownLine = built.tallestOwnLine;
    else if (built.fallsBack && para.lineSpacing > 0 && para.lineMultiple)
        layout.ownLine = built.tallestOwnLine * para.lineSpacing / 240.0;
    // Qt scales a line holding a picture as a whole, and the picture would
    // run into the line below.
    if (built.hasPicture)
        layout.lineShare = 1000;
    // Only where it has decimal stops: a paragraph's format is made again
    // whenever it differs from the one its first text was given.
    layout.decimalsEndAtStops = built.hasTab && !built.pointAfterTab
        && std::any_of(para.tabs.cbegin(), para.tabs.cend(),
                       [](const RtfTabStop &stop) { return stop.kind == RtfTabStop::Kind::Decimal; });
}

RtfBuilding RtfParagraphText::TakeBuilding()
{
    return std::exchange(m_building, RtfBuilding());
}

void RtfParagraphText::InsertRun(const QString &text, const RtfCharFormat &chr)
{
    MeasureRun(text, chr);
    const qsizetype tab = m_building.hasTab ? 0 : text.indexOf(u'\t');
    if (tab >= 0) {
        m_building.hasTab = true;
        m_building.pointAfterTab = m_building.pointAfterTab || text.indexOf(u'.', tab) >= 0;
    }
    if (m_labelShift.Measuring())
        m_labelShift.Measure(text, m_formats.For(chr).font().resolve(m_document->defaultFont()));
    if (m_tables.IsOpen())
        m_tables.Table().AppendText(text, m_formats.For(chr, text));
    else
        m_cursor.insertText(text, m_formats.For(chr, text));
}

// A run whose complex-script text is formatted apart.
void RtfParagraphText::InsertScripts(const QString &text, const RtfCharFormat &chr)
{
    const RtfCharFormat complex = ComplexScriptFormat(chr);
    for (const RtfScriptPiece &piece : ScriptPieces(text))
        InsertRun(text.sliced(piece.start, piece.length), piece.complex ? complex : chr);
}

// Qt makes a line as tall as the tallest font drawing it, fallback fonts
// too: Japanese in a Japanese font the system lacks came out a line and a
// ninth as tall, in a fallback font of metrics of its own. Word processors
// space lines by the file's fonts, a font here that lacks the characters
// too; text in a font that is not here is spaced as the document's font
// would be.
void RtfParagraphText::MeasureRun(QStringView text, const RtfCharFormat &chr)
{
    RtfCharFormat measured = chr;
    if (m_formats.FallsBack(text, chr)) {
        if (!m_formats.FontIsHere(chr))
            measured.font = -1;
        m_building.fallsBack = true;
    }
    m_building.tallestOwnLine = std::max(m_building.tallestOwnLine, m_formats.LinesOf(measured).single);
}
