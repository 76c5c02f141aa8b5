#pragma once

#include "notes/rtf/document/rtfformat.h"

#include <QTextBlockFormat>

#include <optional>
#include <utility>

class QTextDocument;

// A paragraph as the sink lays it out: its format spaced as word processors
// space paragraphs (see SpacedParagraph), and the share of Qt's line height
// that is its font's own (see RtfCharFormats::LinesOf), in thousandths.
struct RtfLaidOutParagraph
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
    // No decimal point follows a tab: a decimal stop's text ends there.
    bool decimalsEndAtStops = false;

    bool operator==(const RtfLaidOutParagraph &other) const
    {
        return lineShare == other.lineShare && ownLine == other.ownLine && labelShift == other.labelShift
            && noteRule == other.noteRule && decimalsEndAtStops == other.decimalsEndAtStops
            && para == other.para;
    }
};

// Paragraphs framed together: the same borders, drawn, at the same indents.
bool SharesBorders(const RtfParaFormat &a, const RtfParaFormat &b);
// What of a paragraph's format lays it out: not the table it is in.
RtfParaFormat LayoutOnly(RtfParaFormat format);
// `para` spaced after `previous`, the paragraph ended last in the same flow
// (none at a flow's start); its line share and note rule are the caller's.
RtfLaidOutParagraph SpacedParagraph(const RtfParaFormat &para, const RtfParaFormat *previous);
// A top border on the document's first paragraph takes its room from the
// document's margin.
void MakeRoomForTopBorder(QTextDocument *document);

// The Qt block formats of a document's paragraphs.
class RtfBlockFormats
{
public:
    RtfBlockFormats(const QTextDocument *document, const RtfTables &tables)
        : m_document(document)
        , m_tables(tables)
    { }

    QTextBlockFormat For(const RtfLaidOutParagraph &paragraph);
    // \deftab: the distance between default tab stops.
    void SetDefaultTab(int twips)
    {
        m_defaultTab = twips;
        m_lastBlockFormat.reset();
    }
    // The font or colour table changed: formats made from them are stale.
    void TablesChanged() { m_lastBlockFormat.reset(); }

private:
    QTextBlockFormat Make(const RtfLaidOutParagraph &paragraph) const;
    void SetBorders(QTextBlockFormat &format, const RtfParaBorders &borders) const;

    const QTextDocument *m_document;
    const RtfTables &m_tables;
    std::optional<std::pair<RtfLaidOutParagraph, QTextBlockFormat>> m_lastBlockFormat; // made last
    int m_defaultTab = 720; // twips between default stops
};
