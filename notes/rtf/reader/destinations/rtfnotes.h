#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/rtfdestination.h"

#include <QString>

#include <optional>

class RtfDocumentSink;

// How the automatic marks of footnotes or of endnotes are numbered
// (\ftnnar, \aftnnrlc, ...).
enum class RtfNoteStyle : quint8 {
    Arabic, // 1, 2, 3
    AlphaLower, // a ... z, aa, bb
    AlphaUpper,
    RomanLower, // i, ii, iii
    RomanUpper,
    Chicago, // *, †, ‡, §, **, ††
    Circled, // ①, ②, ③
    FullWidth, // １, ２, ３
    CjkNumerals, // 一, 二, 三, 十一
    Chosung, // ㄱ, ㄴ, ㄷ
    Ganada, // 가, 나, 다
    HeavenlyStems, // 甲, 乙, 丙
    EarthlyBranches, // 子, 丑, 寅
    SexagenaryCycle, // 甲子, 乙丑, 丙寅
};

enum class RtfNoteKind : quint8 { Footnote, Endnote };

// The mark `number` shows in `style`; numbers below 1 show in Arabic.
QString RtfNoteMarkText(int number, RtfNoteStyle style);

// Footnotes and endnotes: \chftn in the text is the automatic mark of the note
// that follows it, {\footnote ...}; \ftnalt in the note makes it an endnote.
// Footnotes and endnotes are counted apart, each from its \ftnstart or
// \aftnstart and in its own style. The note's own text is not shown.
//
// A mark waits until its note has been read, since only then is it known
// which kind of note it numbers; whatever else reaches the text first
// releases it as a footnote's.
class RtfNoteReader : public RtfDestinationReader
{
public:
    explicit RtfNoteReader(RtfDocumentSink &sink);

    void SetStyle(RtfNoteKind kind, RtfNoteStyle style);
    void SetStart(RtfNoteKind kind, int start);

    // A \chftn in the text.
    void Mark(const RtfCharFormat &chr, const RtfParaFormat &para);
    void ReleaseMark();

    void Open() override;
    // The note's words are its own: none changes the text around it.
    bool Word(const RtfWordInfo &word, int value, bool hasValue) override;
    void Close(const RtfGroupState &outer) override;

private:
    struct Counter
    {
        RtfNoteStyle style;
        int start = 1;
        int count = 0;
    };
    struct PendingMark
    {
        RtfCharFormat chr;
        RtfParaFormat para;
    };

    Counter &CounterOf(RtfNoteKind kind);
    void Emit(const PendingMark &mark, RtfNoteKind kind);

    RtfDocumentSink &m_sink;
    Counter m_footnotes {RtfNoteStyle::Arabic};
    Counter m_endnotes {RtfNoteStyle::RomanLower};
    std::optional<PendingMark> m_pending;
    bool m_pendingInNote = false; // the note being read is the pending mark's
    RtfNoteKind m_kind = RtfNoteKind::Footnote;
};
