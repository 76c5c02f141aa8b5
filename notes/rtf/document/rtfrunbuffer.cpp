#include "notes/rtf/document/rtfrunbuffer.h"

#include "notes/rtf/document/rtftabstops.h"

namespace {

// Runs are inserted before they grow past this, so a long unformatted text
// is never held twice in full.
constexpr qsizetype kMaxRunLength = 1 << 16;

bool IsDroppedControlByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && byte != '\t';
}

// Lone surrogates, which would come apart, and the noncharacter that the
// left tab stops' text must never hold (kLeftStopDelimiter) show as U+FFFD.
void ReplaceLoneSurrogates(QString &text)
{
    const qsizetype size = text.size();
    const QChar *chars = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (chars[i] == QChar(kLeftStopDelimiter)) {
            text[i] = QChar::ReplacementCharacter;
            chars = text.constData();
        }
        if (!chars[i].isSurrogate())
            continue;
        if (chars[i].isHighSurrogate() && i + 1 < size && chars[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        text[i] = QChar::ReplacementCharacter;
        chars = text.constData();
    }
}

// Hebrew, Arabic and the other right-to-left scripts are the complex
// scripts word processors give sizes and styles of their own.
bool IsComplexScript(QChar c)
{
    return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
}

} // namespace

bool RtfRunBuffer::AppendBytes(QByteArrayView bytes, int codePage)
{
    if (codePage != m_codePage) {
        DecodePendingBytes();
        m_codePage = codePage;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (IsDroppedControlByte(bytes[i])) {
            m_bytes.append(bytes.sliced(start, i - start));
            start = i + 1;
        }
    }
    m_bytes.append(bytes.sliced(start));
    // Splitting after an ASCII byte never cuts a double-byte character.
    return m_bytes.size() >= kMaxRunLength && static_cast<unsigned char>(m_bytes.back()) < 0x80;
}

bool RtfRunBuffer::AppendText(QStringView text)
{
    m_text.append(text);
    // Never between the halves of a surrogate pair, which would come apart.
    return m_text.size() >= kMaxRunLength && !m_text.back().isHighSurrogate();
}

void RtfRunBuffer::DecodePendingBytes()
{
    if (m_bytes.isEmpty())
        return;
    m_decoder.Decode(m_bytes, m_codePage, m_text);
    m_bytes.resize(0);
}

const QString *RtfRunBuffer::Take()
{
    DecodePendingBytes();
    if (m_text.isEmpty())
        return nullptr;
    ReplaceLoneSurrogates(m_text);
    return &m_text;
}

bool HasComplexScriptFormat(const RtfCharFormat &chr)
{
    return (chr.complexHalfPoints > 0 && chr.complexHalfPoints != chr.halfPoints)
        || (chr.complexBold >= 0 && bool(chr.complexBold) != chr.bold)
        || (chr.complexItalic >= 0 && bool(chr.complexItalic) != chr.italic);
}

RtfCharFormat ComplexScriptFormat(RtfCharFormat chr)
{
    if (chr.complexHalfPoints > 0)
        chr.halfPoints = chr.complexHalfPoints;
    if (chr.complexBold >= 0)
        chr.bold = bool(chr.complexBold);
    if (chr.complexItalic >= 0)
        chr.italic = bool(chr.complexItalic);
    return chr;
}

std::vector<RtfScriptPiece> ScriptPieces(QStringView text)
{
    std::vector<RtfScriptPiece> pieces;
    bool inComplex = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool strongComplex = IsComplexScript(text[i]);
        if (strongComplex == inComplex || (!strongComplex && text[i].direction() != QChar::DirL))
            continue;
        if (i > start)
            pieces.push_back({start, i - start, inComplex});
        start = i;
        inComplex = strongComplex;
    }
    pieces.push_back({start, text.size() - start, inComplex});
    return pieces;
}
