#pragma once

#include "notes/rtf/document/rtfformat.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class RtfDocumentSink;

// A list item's label ({\listtext ...}), held back until the item's own
// content arrives: the label belongs to the item's paragraph or table cell,
// which the words after the label (\pard\intbl, a \row before it) decide.
// Some writers put the whole item, paragraph mark and all, in the label.
class RtfListLabel
{
public:
    void AppendBytes(QByteArrayView bytes, int codePage, const RtfCharFormat &chr);
    void AppendText(QStringView text, const RtfCharFormat &chr);
    void AppendParagraphEnd();
    // Hands the label to the sink as part of the paragraph `para`; false
    // when there was none. A symbol font's code written with Unicode in a
    // font that is no symbol font (U+F020 to U+F0FF) waits for the item's
    // list level, which tells what it draws: `symbol` gives that.
    using SymbolCode = std::function<char32_t(char32_t code)>;
    bool Release(RtfDocumentSink &sink, const RtfParaFormat &para, const SymbolCode &symbol);
    // A label of nothing but spaces and tabs is dropped; false when there
    // was none such.
    bool DropBlank();
    bool Empty() const { return m_pieces.empty(); }

private:
    struct Piece
    {
        QByteArray bytes; // to decode in codePage; or, when empty, the text
        QString text; // or, when both are empty, a paragraph mark
        int codePage = 0;
        RtfCharFormat chr;
    };

    std::vector<Piece> m_pieces;
};
