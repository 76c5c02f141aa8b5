#include "notes/rtf/reader/destinations/rtfnotes.h"

#include "notes/rtf/document/rtfdocumentsink.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/reader/destinations/rtflisttable.h"
#include "notes/rtf/reader/rtftokenizer.h"

#include <algorithm>

namespace {

// *, †, ‡, §, then each sign doubled, tripled... A mark stays short,
// whatever the number of notes: past eight signs it stays at eight.
QString Chicago(int number)
{
    static constexpr char16_t kSigns[] = {u'*', 0x2020, 0x2021, 0x00A7};
    const int times = std::min((number - 1) / 4 + 1, 8);
    return QString(times, QChar(kSigns[(number - 1) % 4]));
}

QString FullWidth(int number)
{
    QString text = QString::number(number);
    for (QChar &c : text)
        c = QChar(char16_t(c.unicode() - u'0' + 0xFF10));
    return text;
}

// 一, 二 ... 十, 十一 ... 二十, 百, 千: the plain CJK way of writing numbers.
QString CjkNumerals(int number)
{
    static constexpr char16_t kDigits[]
        = {0x3007, 0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D};
    static constexpr char16_t kUnits[] = {0x5343, 0x767E, 0x5341}; // 千 百 十
    if (number >= 10000)
        return QString::number(number);
    QString text;
    int divisor = 1000;
    for (char16_t unit : kUnits) {
        const int digit = number / divisor % 10;
        if (digit > 1 || (digit == 1 && !text.isEmpty()))
            text += QChar(kDigits[digit]);
        if (digit > 0)
            text += QChar(unit);
        divisor /= 10;
    }
    if (number % 10 || text.isEmpty())
        text += QChar(kDigits[number % 10]);
    return text;
}

QString Cyclic(int number, const char16_t *signs, int count)
{
    return QString(QChar(signs[(number - 1) % count]));
}

} // namespace

QString RtfNoteMarkText(int number, RtfNoteStyle style)
{
    static constexpr char16_t kChosung[] = {0x3131, 0x3134, 0x3137, 0x3139, 0x3141, 0x3142, 0x3145,
                                            0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
    static constexpr char16_t kGanada[] = {0xAC00, 0xB098, 0xB2E4, 0xB77C, 0xB9C8, 0xBC14, 0xC0AC,
                                           0xC544, 0xC790, 0xCC28, 0xCE74, 0xD0C0, 0xD30C, 0xD558};
    static constexpr char16_t kStems[]
        = {0x7532, 0x4E59, 0x4E19, 0x4E01, 0x620A, 0x5DF1, 0x5E9A, 0x8F9B, 0x58EC, 0x7678};
    static constexpr char16_t kBranches[]
        = {0x5B50, 0x4E11, 0x5BC5, 0x536F, 0x8FB0, 0x5DF3, 0x5348, 0x672A, 0x7533, 0x9149, 0x620C, 0x4EA5};
    if (number < 1)
        return QString::number(number);
    switch (style) {
    case RtfNoteStyle::Arabic:
        break;
    // Letters and Roman numerals as list labels count them, in digits past
    // where word processors stop (ZZZ...Z, MMMCMXCIX): a Roman number grows
    // a letter per thousand, and a note's mark must not grow with the
    // number of notes.
    case RtfNoteStyle::AlphaLower:
        return FormatListNumber(number, RtfListFormat::kLowerLetter);
    case RtfNoteStyle::AlphaUpper:
        return FormatListNumber(number, RtfListFormat::kUpperLetter);
    case RtfNoteStyle::RomanLower:
        return FormatListNumber(number, RtfListFormat::kLowerRoman);
    case RtfNoteStyle::RomanUpper:
        return FormatListNumber(number, RtfListFormat::kUpperRoman);
    case RtfNoteStyle::Chicago:
        return Chicago(number);
    case RtfNoteStyle::Circled:
        if (number <= 20)
            return QString(QChar(char16_t(0x2460 + number - 1)));
        break;
    case RtfNoteStyle::FullWidth:
        return FullWidth(number);
    case RtfNoteStyle::CjkNumerals:
        return CjkNumerals(number);
    case RtfNoteStyle::Chosung:
        return Cyclic(number, kChosung, 14);
    case RtfNoteStyle::Ganada:
        return Cyclic(number, kGanada, 14);
    case RtfNoteStyle::HeavenlyStems:
        return Cyclic(number, kStems, 10);
    case RtfNoteStyle::EarthlyBranches:
        return Cyclic(number, kBranches, 12);
    case RtfNoteStyle::SexagenaryCycle:
        return Cyclic(number, kStems, 10) + Cyclic(number, kBranches, 12);
    }
    return QString::number(number);
}

RtfNoteReader::RtfNoteReader(RtfDocumentSink &sink, const RtfTokenizer &tokens)
    : m_sink(sink)
    , m_tokens(tokens)
{ }

void RtfNoteReader::SetStyle(RtfNoteKind kind, RtfNoteStyle style)
{
    CounterOf(kind).style = style;
}

void RtfNoteReader::SetStart(RtfNoteKind kind, int start)
{
    CounterOf(kind).start = std::clamp(start, 0, RtfLimit::kMaxNoteStart);
}

void RtfNoteReader::Mark(const RtfCharFormat &chr, const RtfParaFormat &para)
{
    ReleaseMark();
    m_pending = PendingMark {chr, para};
}

void RtfNoteReader::ReleaseMark()
{
    if (m_pending)
        Emit(*std::exchange(m_pending, std::nullopt), RtfNoteKind::Footnote);
}

// The group's content starts after its \footnote, where the tokens stand.
void RtfNoteReader::Open()
{
    m_pendingInNote = m_pending.has_value();
    m_kind = RtfNoteKind::Footnote;
    m_reading = RtfNoteText {};
    m_reading.begin = m_tokens.Position();
}

bool RtfNoteReader::Word(const RtfWordInfo &word, int value, bool hasValue)
{
    Q_UNUSED(value);
    Q_UNUSED(hasValue);
    if (word.group == RtfWordGroup::EndnoteFlag)
        m_kind = RtfNoteKind::Endnote;
    else if (word.group == RtfWordGroup::NoteMark)
        m_reading.ownMark = true;
    return true;
}

// Its content ends where the '}' that closes it starts, or with the file.
void RtfNoteReader::Close(const RtfGroupState &outer)
{
    Q_UNUSED(outer);
    if (m_pendingInNote && m_pending)
        m_reading.mark = Emit(*std::exchange(m_pending, std::nullopt), m_kind);
    m_pendingInNote = false;
    m_reading.end = std::max(m_reading.begin, m_tokens.TokenStart());
    auto &texts = m_kind == RtfNoteKind::Endnote ? m_endnoteTexts : m_footnoteTexts;
    if (m_footnoteTexts.size() + m_endnoteTexts.size() < size_t(RtfLimit::kMaxNoteCount))
        texts.push_back(std::move(m_reading));
}

std::vector<RtfNoteText> RtfNoteReader::TakeTexts()
{
    m_showing = true;
    std::vector<RtfNoteText> texts = std::move(m_footnoteTexts);
    texts.insert(texts.end(), std::make_move_iterator(m_endnoteTexts.begin()),
                 std::make_move_iterator(m_endnoteTexts.end()));
    m_endnoteTexts.clear();
    return texts;
}

RtfNoteReader::Counter &RtfNoteReader::CounterOf(RtfNoteKind kind)
{
    return kind == RtfNoteKind::Endnote ? m_endnotes : m_footnotes;
}

// Shows the mark in the text and gives it, for the note's own text.
QString RtfNoteReader::Emit(const PendingMark &mark, RtfNoteKind kind)
{
    Counter &counter = CounterOf(kind);
    const int number = counter.start + counter.count;
    if (counter.count < RtfLimit::kMaxNoteCount)
        ++counter.count;
    QString text = RtfNoteMarkText(number, counter.style);
    if (!mark.chr.hidden)
        m_sink.AppendText(text, mark.chr, mark.para);
    return text;
}
