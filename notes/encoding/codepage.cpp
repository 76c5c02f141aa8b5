#include "notes/encoding/codepage.h"

#include <QStringDecoder>

namespace {

struct CharsetCodePage
{
    int charset;
    int codePage;
};

constexpr CharsetCodePage kCharsets[] = {
    {0, CodePage::kWestern},
    {2, CodePage::kSymbol},
    {77, 10000}, // Mac Roman
    {78, 10001}, // Mac Japanese
    {79, 10003}, // Mac Korean
    {80, 10008}, // Mac Simplified Chinese
    {81, 10002}, // Mac Traditional Chinese
    {83, 10005}, // Mac Hebrew
    {84, 10004}, // Mac Arabic
    {85, 10006}, // Mac Greek
    {86, 10081}, // Mac Turkish
    {87, 10021}, // Mac Thai
    {88, 10029}, // Mac Central European
    {89, 10007}, // Mac Cyrillic
    {128, 932}, // Shift_JIS
    {129, 949}, // Korean (Hangul)
    {134, 936}, // GBK
    {136, 950}, // Big5
    {161, 1253}, // Greek
    {162, 1254}, // Turkish
    {163, 1258}, // Vietnamese
    {177, 1255}, // Hebrew
    {178, 1256}, // Arabic
    {186, 1257}, // Baltic
    {204, 1251}, // Cyrillic
    {222, 874}, // Thai
    {238, 1250}, // Central European
    {254, 437}, // PC 437
    {255, 850}, // OEM
};

QByteArray DecoderName(int codePage)
{
    switch (codePage) {
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    // The Mac code pages. Where no decoder of their own exists, the nearest
    // one: the double-byte ones are supersets of what the Mac pages hold, the
    // others decode their letters right and differ in a few signs.
    case 10000:
    case 10010: // Romanian
    case 10079: // Icelandic
    case 10082: // Croatian
        return "macintosh";
    case 10001:
        return "Shift_JIS";
    case 10002:
        return "Big5";
    case 10003:
        return "windows-949";
    case 10004:
        return "ISO-8859-6";
    case 10005:
        return "ISO-8859-8";
    case 10008:
        return "GBK";
    case 10017: // Ukrainian
        return "x-mac-cyrillic";
    case 10021:
        return "windows-874";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case CodePage::kUtf8:
        return "UTF-8";
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

bool IsAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

int CodePage::ForCharset(int charset, int documentCodePage)
{
    for (const CharsetCodePage &entry : kCharsets) {
        if (entry.charset == charset)
            return entry.codePage;
    }
    return documentCodePage;
}

CodePageDecoder::CodePageDecoder() = default;
CodePageDecoder::~CodePageDecoder() = default;

void CodePageDecoder::Decode(QByteArrayView bytes, int codePage, QString &out)
{
    if (bytes.isEmpty())
        return;
    if (IsAscii(bytes)) {
        out.append(QLatin1StringView(bytes.data(), bytes.size()));
        return;
    }
    // A stateless decoder drops a lead byte cut off at the end of the bytes
    // without a trace. A line feed after them, which no double-byte code page
    // takes as a trail byte, makes it show as a replacement character; some
    // decoders substitute U+001A, which no text wants either.
    QByteArray terminated;
    terminated.reserve(bytes.size() + 1);
    terminated.append(bytes);
    terminated.append('\n');
    QString decoded = DecoderFor(codePage).decode(terminated);
    if (decoded.endsWith(u'\n'))
        decoded.chop(1);
    decoded.replace(QChar(0x1A), QChar::ReplacementCharacter);
    out.append(decoded);
}

QStringDecoder &CodePageDecoder::DecoderFor(int codePage)
{
    auto found = m_decoders.find(codePage);
    if (found != m_decoders.end())
        return *found->second;
    // Each call is a whole sequence: a stray lead byte at its end becomes a
    // replacement character instead of swallowing the next run's first byte.
    auto decoder = std::make_unique<QStringDecoder>(DecoderName(codePage).constData(),
                                                    QStringDecoder::Flag::Stateless);
    if (!decoder->isValid())
        decoder = std::make_unique<QStringDecoder>("windows-1252", QStringDecoder::Flag::Stateless);
    // Code page numbers come from the file: keep the cache small whatever it says.
    if (m_decoders.size() >= 32)
        m_decoders.clear();
    return *m_decoders.emplace(codePage, std::move(decoder)).first->second;
}
