#include "dice/number.h"

#include <QByteArray>
#include <charconv>
#include <cmath>

namespace {

struct Parsed
{
    double value = 0;
    bool whole = false; // the number used every character
    bool ok = false;
};

// Side counts are nearly always a few plain digits; reading those directly
// keeps a roll well clear of the general conversion's cost.
bool PlainDigits(QStringView text, double &value)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    int digits = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        digits = digits * 10 + (c.unicode() - u'0');
    }
    value = digits;
    return true;
}

// std::from_chars takes neither spaces nor a leading "+", and reads "inf" and
// "nan" as numbers; this wraps it into what a user means by a number.
Parsed Parse(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u'+')) {
        text = text.mid(1);
        if (text.startsWith(u'+') || text.startsWith(u'-'))
            return {};
    }
    if (text.isEmpty() || text.front().isSpace())
        return {};

    char small[64];
    QByteArray large;
    const char *begin = small;
    if (text.size() < qsizetype(sizeof small)) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            small[i] = c < 0x80 ? char(c) : '\x7f'; // nothing numeric past ASCII
        }
    } else {
        large = text.toLatin1();
        begin = large.constData();
    }
    const char *end = begin + text.size();

    Parsed p;
    const auto [ptr, ec] = std::from_chars(begin, end, p.value, std::chars_format::general);
    p.ok = ec == std::errc() && std::isfinite(p.value);
    p.whole = ptr == end;
    return p;
}

} // namespace

std::optional<double> WholeNumber(QStringView text)
{
    double value = 0;
    if (PlainDigits(text, value))
        return value;
    const Parsed p = Parse(text);
    if (!p.ok || !p.whole)
        return std::nullopt;
    return p.value;
}

double LeadingNumber(QStringView text)
{
    const Parsed p = Parse(text);
    return p.ok ? p.value : 0.0;
}
