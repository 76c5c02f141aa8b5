#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/rtfdestination.h"

#include <QString>

#include <optional>
#include <vector>

class RtfDocumentSink;
class RtfTokenizer;

// The mark `number` shows in `style`; numbers below 1 show in Arabic.
QString RtfNoteMarkText(int number, RtfNoteStyle style);

// A note's text, read again after the body: where its group's content lies
// in the file, and the mark it starts with.
struct RtfNoteText
{
    qsizetype begin = 0;
    qsizetype end = 0;
    QString mark; // empty for a note whose mark the file wrote itself
    bool ownMark = false; // its text holds \chftn, where the mark goes
};

// Footnotes and endnotes: \chftn in the text is the automatic mark of the note
// that follows it, {\footnote ...}; \ftnalt in the note makes it an endnote.
// Footnotes and endnotes are counted apart, each from its \ftnstart or
// \aftnstart and in its own style.
//
// A mark waits until its note has been read, since only then is it known
// which kind of note it numbers; whatever else reaches the text first
// releases it as a footnote's.
//
// The notes' text follows the body, as books and web pages show notes:
// each note's group is remembered here and read again, as body text, once
// the body has ended, footnotes first, then endnotes, each in its order.
class RtfNoteReader : public RtfDestinationReader
{
public:
    RtfNoteReader(RtfDocumentSink &sink, const RtfTokenizer &tokens);

    void SetStyle(RtfNoteKind kind, RtfNoteStyle style);
    void SetStart(RtfNoteKind kind, int start);

    // A \chftn in the text.
    void Mark(const RtfCharFormat &chr, const RtfParaFormat &para);
    void ReleaseMark();

    void Open() override;
    // The note's words are its own: none changes the text around it.
    bool Word(const RtfWordInfo &word, int value, bool hasValue) override;
    void Close(const RtfGroupState &outer) override;

    // The notes to show after the body, footnotes first; from then on the
    // reader is showing them, and reads no further notes.
    std::vector<RtfNoteText> TakeTexts();
    bool ShowingTexts() const { return m_showing; }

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
    QString Emit(const PendingMark &mark, RtfNoteKind kind);

    RtfDocumentSink &m_sink;
    const RtfTokenizer &m_tokens;
    std::vector<RtfNoteText> m_footnoteTexts;
    std::vector<RtfNoteText> m_endnoteTexts;
    RtfNoteText m_reading; // the note being read
    bool m_showing = false;
    Counter m_footnotes {RtfNoteStyle::Arabic};
    Counter m_endnotes {RtfNoteStyle::RomanLower};
    std::optional<PendingMark> m_pending;
    bool m_pendingInNote = false; // the note being read is the pending mark's
    RtfNoteKind m_kind = RtfNoteKind::Footnote;
};
