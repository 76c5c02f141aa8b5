#include "notes/plaintext.h"

#include <QStringDecoder>

#include <array>
#include <optional>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F. The five bytes it
// leaves undefined keep their C1 control value, as Windows itself decodes
// them, so no byte of a file is lost.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<QString> FromUtf8(QByteArrayView bytes)
{
    // Stateless: a sequence cut off at the end of the file is an error too,
    // not something to wait for more bytes to complete.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Text that starts with a UTF-16 byte order mark, in either byte order.
std::optional<QString> FromUtf16(QByteArrayView bytes)
{
    std::optional<QStringConverter::Encoding> encoding;
    if (bytes.startsWith("\xFF\xFE"))
        encoding = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        encoding = QStringConverter::Utf16BE;
    if (!encoding)
        return std::nullopt;
    // Stateless: a cut-off last character gives U+FFFD. Qt's decoder lets a
    // lone surrogate through, which no text can hold.
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes.sliced(2));
    QChar *chars = text.data();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (chars[i].isHighSurrogate() && i + 1 < size && chars[i + 1].isLowSurrogate())
            ++i;
        else if (chars[i].isSurrogate())
            chars[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QString FromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = (code >= 0x80 && code < 0xA0) ? QChar(kWindows1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

// Turns CR LF, lone CR and the line separator U+2028 into '\n' (a note
// saves them all as CR LF, and Qt cannot lay out a paragraph of a great many
// lines), and drops one line break at the end.
// One pass in place: QString::replace moves the rest of a large text for
// every CR LF it finds.
QString UnifyLineBreaks(QString text)
{
    if (text.contains(u'\r') || text.contains(QChar::LineSeparator)) {
        QChar *out = text.data();
        const QChar *in = out;
        const QChar *end = in + text.size();
        while (in != end) {
            if (*in == QChar::LineSeparator) {
                *out++ = u'\n';
                ++in;
            } else if (*in == u'\r') {
                *out++ = u'\n';
                if (++in != end && *in == u'\n')
                    ++in;
            } else {
                *out++ = *in++;
            }
        }
        text.truncate(out - text.constData());
    }
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

} // namespace

QString PlainTextFromBytes(QByteArrayView bytes)
{
    std::optional<QString> text = FromUtf16(bytes);
    if (!text)
        text = FromUtf8(bytes);
    return UnifyLineBreaks(text ? std::move(*text) : FromWindows1252(bytes));
}
