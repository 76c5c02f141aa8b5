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

// Turns CR LF and lone CR into '\n', and drops one line break at the end.
// One pass in place: QString::replace moves the rest of a large text for
// every CR LF it finds.
QString UnifyLineBreaks(QString text)
{
    if (text.contains(u'\r')) {
        QChar *out = text.data();
        const QChar *in = out;
        const QChar *end = in + text.size();
        while (in != end) {
            if (*in == u'\r') {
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
    std::optional<QString> text = FromUtf8(bytes);
    return UnifyLineBreaks(text ? std::move(*text) : FromWindows1252(bytes));
}
