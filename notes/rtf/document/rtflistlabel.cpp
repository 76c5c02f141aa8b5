#include "notes/rtf/document/rtflistlabel.h"

#include "notes/rtf/document/rtfdocumentsink.h"

#include <algorithm>

void RtfListLabel::AppendBytes(QByteArrayView bytes, int codePage, const RtfCharFormat &chr)
{
    if (m_pieces.empty() || !m_pieces.back().text.isEmpty() || m_pieces.back().codePage != codePage
        || m_pieces.back().chr != chr) {
        m_pieces.push_back({QByteArray(), QString(), codePage, chr});
    }
    m_pieces.back().bytes.append(bytes);
}

void RtfListLabel::AppendText(QStringView text, const RtfCharFormat &chr)
{
    if (m_pieces.empty() || !m_pieces.back().bytes.isEmpty() || m_pieces.back().chr != chr)
        m_pieces.push_back({QByteArray(), QString(), 0, chr});
    m_pieces.back().text.append(text);
}

void RtfListLabel::AppendParagraphEnd()
{
    m_pieces.push_back({});
}

bool RtfListLabel::Release(RtfDocumentSink &sink, const RtfParaFormat &para, const SymbolCode &symbol)
{
    if (m_pieces.empty())
        return false;
    for (Piece &piece : m_pieces) {
        // Word processors set a label at full size, whatever script its text has.
        piece.chr.script = RtfCharFormat::Script::Normal;
        for (QChar &c : piece.text) {
            if (c.unicode() >= 0xF020 && c.unicode() <= 0xF0FF) {
                const char32_t shown = symbol(c.unicode());
                if (!QChar::requiresSurrogates(shown))
                    c = QChar(char16_t(shown));
            }
        }
        if (!piece.bytes.isEmpty())
            sink.AppendBytes(piece.bytes, piece.codePage, piece.chr, para);
        else if (!piece.text.isEmpty())
            sink.AppendText(piece.text, piece.chr, para);
        else
            sink.EndParagraph(para);
    }
    m_pieces.clear();
    return true;
}

bool RtfListLabel::DropBlank()
{
    const auto blank = [](auto text) {
        return std::all_of(text.begin(), text.end(), [](auto c) { return c == ' ' || c == '\t'; });
    };
    const bool allBlank = std::all_of(m_pieces.begin(), m_pieces.end(), [&](const Piece &piece) {
        return (!piece.bytes.isEmpty() || !piece.text.isEmpty()) && blank(piece.bytes) && blank(piece.text);
    });
    if (m_pieces.empty() || !allBlank)
        return false;
    m_pieces.clear();
    return true;
}
