#include "notes/rtf/rtfcodepage.h"

#include <QStringDecoder>

namespace {

struct CharsetCodePage
{
    int charset;
    int codePage;
};

constexpr CharsetCodePage kCharsets[] = {
    {2, RtfCodePage::kSymbol},
    {77, 10000}, // Mac Roman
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
    case 10000:
        return "macintosh";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case RtfCodePage::kUtf8:
        return "UTF-8";
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

// The Symbol font puts Greek letters and mathematical signs where other
// fonts have Latin ones; bytes without a mapping here keep their Latin-1 value.
char16_t SymbolCharacter(unsigned char byte)
{
    static constexpr char16_t kUpperGreek[26]
        = {0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
           0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1,
           0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
    static constexpr char16_t kLowerGreek[26]
        = {0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9,
           0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1,
           0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};
    if (byte >= 'A' && byte <= 'Z')
        return kUpperGreek[byte - 'A'];
    if (byte >= 'a' && byte <= 'z')
        return kLowerGreek[byte - 'a'];
    switch (byte) {
    case 0xA5:
        return 0x221E; // infinity
    case 0xAB:
        return 0x2194;
    case 0xAC:
        return 0x2190;
    case 0xAD:
        return 0x2191;
    case 0xAE:
        return 0x2192;
    case 0xAF:
        return 0x2193;
    case 0xB0:
        return 0x00B0;
    case 0xB1:
        return 0x00B1;
    case 0xB3:
        return 0x2265;
    case 0xA3:
        return 0x2264;
    case 0xB4:
        return 0x00D7;
    case 0xB7:
        return 0x2022; // the bullet of word processors' bullet lists
    case 0xB8:
        return 0x00F7;
    case 0xB9:
        return 0x2260;
    case 0xBA:
        return 0x2261;
    case 0xBB:
        return 0x2248;
    case 0xD6:
        return 0x221A;
    case 0xE5:
        return 0x2211;
    default:
        return byte;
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

int RtfCodePage::ForCharset(int charset, int documentCodePage)
{
    for (const CharsetCodePage &entry : kCharsets) {
        if (entry.charset == charset)
            return entry.codePage;
    }
    return documentCodePage;
}

RtfDecoder::RtfDecoder() = default;
RtfDecoder::~RtfDecoder() = default;

void RtfDecoder::Decode(QByteArrayView bytes, int codePage, QString &out)
{
    if (bytes.isEmpty())
        return;
    if (codePage == RtfCodePage::kSymbol) {
        const qsizetype start = out.size();
        out.resize(start + bytes.size());
        QChar *chars = out.data() + start;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            chars[i] = QChar(SymbolCharacter(static_cast<unsigned char>(bytes[i])));
        return;
    }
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

QStringDecoder &RtfDecoder::DecoderFor(int codePage)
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
