#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/rtfcontrolwords.h"
#include "notes/rtf/reader/rtfdestination.h"

#include <QHash>

#include <functional>
#include <vector>

class RtfGroupStack;

// A formatting word as a style in the style sheet gives it.
struct RtfStyleWord
{
    RtfWordInfo word;
    int value = 0;
    bool hasValue = false;
};

// A style with its \sbasedon parents' formatting under its own, where the
// writer leaves it to them.
struct RtfStyle
{
    RtfCharFormat chr;
    RtfParaFormat para;
};

// The document's paragraph (\s) and character (\cs) styles.
class RtfStyleSheet
{
public:
    const RtfStyle *Paragraph(int number) const;
    // What \plain gives in a paragraph of the style: the style's own
    // character format, else Normal's, else the reader's default.
    RtfCharFormat PlainFormat(int paragraphStyle) const;
    // What \pard gives: Normal's paragraph format, without its spacing and
    // indents (RtfParaFormat::WithStatedSpacing).
    RtfParaFormat ResetFormat() const;
    // \csN adds the character style's formatting to `chr`.
    void ApplyCharacterStyle(int number, RtfCharFormat &chr) const;

    QHash<int, RtfStyle> paragraphStyles;
    QHash<int, RtfStyle> characterStyles;
};

// \stylesheet: one entry a group, "{\sN <formatting> \sbasedonM name;}"; an
// entry with no number is Normal, \s0. Entries keep their formatting words,
// and when the style sheet ends each style is resolved over its parents.
// `apply` carries out one formatting word on a character and a paragraph
// format, as the body's text would have it.
class RtfStyleSheetReader : public RtfDestinationReader
{
public:
    using Apply = std::function<void(RtfCharFormat &, RtfParaFormat &, const RtfStyleWord &)>;

    RtfStyleSheetReader(RtfStyleSheet &sheet, RtfGroupStack &groups, Apply apply);

    void Open() override;
    bool Word(const RtfWordInfo &word, int value, bool hasValue) override;
    void Text(QByteArrayView bytes) override;
    void GroupOpened() override;
    void GroupClosed() override;
    void Close(const RtfGroupState &outer) override;

private:
    enum class Kind : quint8 { Paragraph, Character, Other };
    struct Entry
    {
        Kind kind = Kind::Paragraph;
        int number = 0;
        int basedOn = -1;
        std::vector<RtfStyleWord> words;
    };

    void StartEntry();
    void Commit();
    void Resolve();
    void ResolveKind(Kind kind, QHash<int, RtfStyle> &styles);
    RtfStyle StyleOf(const Entry &entry, RtfStyle base) const;

    RtfStyleSheet &m_sheet;
    RtfGroupStack &m_groups;
    Apply m_apply;
    qsizetype m_depth = 0; // the style sheet's own group
    bool m_open = false;
    Entry m_entry;
    std::vector<Entry> m_entries;
    qsizetype m_words = 0;
    bool m_writtenWhole = false; // by Word: see ResolveKind
};
