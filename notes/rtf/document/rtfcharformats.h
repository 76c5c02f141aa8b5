#pragma once

#include "notes/rtf/document/rtffontbudget.h"
#include "notes/rtf/document/rtfformat.h"

#include <QHash>
#include <QRawFont>
#include <QStringView>
#include <QTextCharFormat>

#include <optional>
#include <utility>

class QTextDocument;

// Whether Qt's shaping of `text`, in a run of its own, can change nothing
// but its cost: a single character that is printed on its own (no space,
// mark or format character). Qt shapes each run of a paragraph apart, so
// such a character has no neighbour to kern with, join or form a ligature
// with, and Qt's plain glyph lookup shows it the same at half the cost:
// a note of a million one-letter runs, each in a colour of its own, is
// laid out in half the time. Scripts that need shaping to show at all
// (the Indic ones among them) Qt shapes whatever the format says.
bool NeedsNoShaping(QStringView text);

// A format's single lines: the share of Qt's line that is its font's own
// (in thousandths), and how tall Qt then makes them, in pixels.
struct RtfFontLines
{
    int share = 1000;
    qreal single = 0;
};

// The Qt character formats of a document's runs, each made once, with what
// their fonts' lines measure. A note of a million runs looks each up here.
class RtfCharFormats
{
public:
    RtfCharFormats(const QTextDocument *document, const RtfTables &tables)
        : m_document(document)
        , m_tables(tables)
    { }

    QTextCharFormat For(const RtfCharFormat &rtf);
    // The format `text` goes in with: For(rtf), except that a lone
    // character is not shaped (see NeedsNoShaping).
    QTextCharFormat For(const RtfCharFormat &rtf, QStringView text);
    RtfFontLines LinesOf(const RtfCharFormat &chr);
    // Whether characters of `text` are drawn from a fallback font.
    bool FallsBack(QStringView text, const RtfCharFormat &chr);
    // Whether the format's font, or the face that stands in for it, is here.
    bool FontIsHere(const RtfCharFormat &chr);
    // The font or colour table changed: formats made from them are stale.
    void TablesChanged()
    {
        m_charFormats.clear();
        m_unshapedFormats.clear();
    }

private:
    QTextCharFormat Cached(const RtfCharFormat &rtf, const QTextCharFormat &format);
    QTextCharFormat UncachedFormatFor(const RtfCharFormat &rtf);

    const QTextDocument *m_document;
    const RtfTables &m_tables;
    QHash<RtfCharFormat, QTextCharFormat> m_charFormats;
    QHash<RtfCharFormat, QTextCharFormat> m_unshapedFormats; // for lone characters
    RtfFontBudget m_fonts;
    QHash<RtfCharFormat, RtfFontLines> m_fontLines; // by the format's font part alone
    std::optional<std::pair<RtfCharFormat, RtfFontLines>> m_lastFontLines; // looked up last
    QHash<RtfCharFormat, QRawFont> m_rawFonts; // the face each font part is drawn in; likewise
    QHash<RtfCharFormat, bool> m_fontIsHere; // likewise
};
