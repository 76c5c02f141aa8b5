#pragma once

#include <QByteArrayView>
#include <QString>

#include <map>
#include <memory>

class QStringDecoder;

// Windows code page numbers as RTF uses them, plus the symbol "code page"
// of fonts whose glyphs are addressed by byte rather than by character.
namespace CodePage {
constexpr int kWestern = 1252;
constexpr int kSymbol = 42;
constexpr int kUtf8 = 65001;

// The code page of a font's \fcharsetN, which wins over the document's:
// 0 (ANSI) is Windows-1252 whatever \ansicpg says. Charsets that name no code
// page of their own (1 default, unknown ones) give `documentCodePage`.
int ForCharset(int charset, int documentCodePage);
} // namespace CodePage

// Turns bytes of any code page into text. Keeps one decoder per code page so
// a document switching between fonts does not rebuild them.
class CodePageDecoder
{
public:
    CodePageDecoder();
    ~CodePageDecoder();

    // Appends the decoded bytes to `out`. A double-byte character must arrive
    // in one call; an unknown code page decodes as Windows-1252.
    void Decode(QByteArrayView bytes, int codePage, QString &out);

private:
    QStringDecoder &DecoderFor(int codePage);

    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};
