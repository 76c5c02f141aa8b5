#pragma once

#include "notes/encoding/codepage.h"
#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/rtfdestination.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <vector>

class RtfGroupStack;

constexpr int kListLevels = 9;

// The number `number` in a list's number format.
QString FormatListNumber(int number, int format);

// One level of a list: how its items' labels look.
struct RtfListLevel
{
    enum class Follow : quint8 { Tab, Space, Nothing };

    int format = RtfListFormat::kDecimal;
    int start = 1;
    Follow follow = Follow::Tab;
    // How the label stands to the first line's indent: starting there (0),
    // centred on it (1) or ending there (2).
    int justify = 0;
    // The level starts again after an item of a level above this one, not at
    // or below: \levelrestartN (level N counted from 1), \levelnorestart is 0.
    int restartBelow = kListLevels;
    bool legal = false; // \levellegal: the other levels' numbers show in decimal
    bool hasText = false;
    int font = -1; // the label's font, \f in the level
    // The label, with the characters U+0000 to U+0008 standing for the
    // numbers of levels 0 to 8.
    QString text;
};

using RtfListLevels = std::array<RtfListLevel, kListLevels>;
using RtfListNumbers = std::array<int, kListLevels>;

// The label of an item at `level`, the numbers of all levels being
// `numbers`, followed by what the level puts between label and text.
QString ListLabel(const RtfListLevels &levels, int level, const RtfListNumbers &numbers);

// A \leveltext as the file stores it: its first character is the length of
// the rest, and the characters at the positions \levelnumbers gives (counted
// from the length's own, 0) are placeholders holding a level's index;
// without positions, the characters below 9 are. Returns the label text as RtfListLevel keeps it.
QString LevelTextFromFile(QStringView stored, QByteArrayView numberPositions);

// The lists of a document as its tables define them.
struct RtfLists
{
    struct Override
    {
        int listId = 0;
        std::array<int, kListLevels> startAt {};
        std::array<bool, kListLevels> hasStartAt {};
        // \listoverrideformat: levels that replace the list's own.
        std::vector<std::pair<int, RtfListLevel>> levels;
    };

    QHash<int, RtfListLevels> lists; // by \listid
    QHash<int, Override> overrides; // by \ls
};

// Older paragraph numbering, \pn: each numbered paragraph carries its own.
struct RtfOldNumbering
{
    int level = 0; // \pnlvlN; 0 for \pnlvlbody and \pnlvlblt
    bool bullet = false;
    bool continued = false; // \pnlvlcont: part of the item above, no label
    int format = RtfListFormat::kDecimal;
    int start = 1;
    QString before; // \pntxtb
    QString after; // \pntxta

    bool operator==(const RtfOldNumbering &other) const;
};

// Numbers a document's list paragraphs as they come and makes their labels.
// A list's counters continue through its paragraphs, also across other
// paragraphs, and restart at a higher level's item.
class RtfListNumbering
{
public:
    explicit RtfListNumbering(const RtfLists &lists);

    // Whether the current paragraph has had content (or its label) yet.
    bool ContentStarted() const { return m_started; }
    // The paragraph's first content comes: returns the label to put before
    // it, empty when the paragraph is no list item or brings its own label.
    QString Start(const RtfParaFormat &para);
    // The file gave the paragraph's label itself (\listtext, \pntext).
    void LabelGiven() { m_labelGiven = true; }
    void ParagraphEnded();

    // Keeps a \pn numbering; returns what RtfParaFormat::oldNumbering holds.
    int AddOldNumbering(const RtfOldNumbering &numbering);

    // The font of the list level of `para`'s item, as the list table gives
    // it; -1 for none.
    int LevelFont(const RtfParaFormat &para) const;
    // Whether the list level of `para`'s item shows nothing before its text:
    // no label and nothing after it (LibreOffice's headings, whose
    // \listtext holds a lone tab all the same).
    bool ShowsNoLabel(const RtfParaFormat &para) const;
    // RtfListLevel::justify of `para`'s item's level; 0 for none.
    int LevelJustify(const RtfParaFormat &para) const;

private:
    struct Counters
    {
        RtfListNumbers numbers {};
        std::array<bool, kListLevels> started {};
    };
    QString ListItem(int override, int level);
    // The levels of list override `override`, its own merged in (`merged`
    // holds them then); null when the tables lack it.
    const RtfListLevels *LevelsOf(int override, RtfListLevels &merged) const;
    QString OldItem(int index);

    const RtfLists &m_lists;
    QHash<int, Counters> m_counters; // by \ls
    std::vector<RtfOldNumbering> m_oldNumberings;
    // Per \pnlvl: the numbering its last item had, and its number.
    std::array<int, kListLevels + 1> m_oldLast {};
    std::array<int, kListLevels + 1> m_oldCounters {};
    bool m_started = false;
    bool m_labelGiven = false;
};

// \listtable and \listoverridetable.
class RtfListTableReader : public RtfDestinationReader
{
public:
    RtfListTableReader(RtfLists &lists, const RtfTables &tables, const RtfGroupStack &groups);

    bool Word(const RtfWordInfo &word, int value, bool hasValue) override;
    void Text(QByteArrayView bytes) override;
    bool Unicode(char16_t character) override;
    void GroupClosed() override;
    void Close(const RtfGroupState &outer) override;

private:
    struct Part
    {
        RtfListWord kind;
        qsizetype depth;
    };
    void Begin(RtfListWord part);
    void End(RtfListWord part);
    void EndPartsAbove(qsizetype depth);
    bool Inside(RtfListWord part) const;
    void ListWord(RtfListWord word, int value, bool hasValue);
    QString DecodeLevelText();

    RtfLists &m_lists;
    const RtfTables &m_tables;
    const RtfGroupStack &m_groups;
    CodePageDecoder m_decoder;
    std::vector<Part> m_parts;

    int m_listId = 0;
    RtfListLevels m_levels;
    int m_levelCount = 0;
    RtfListLevel m_level;
    int m_levelFont = -1;
    QString m_levelText; // as stored: bytes as U+0000..U+00FF, \u characters as themselves
    std::vector<bool> m_levelTextIsByte;
    QByteArray m_levelNumbers;

    int m_overrideNumber = 0;
    RtfLists::Override m_override;
    int m_overrideLevel = 0;
    bool m_overrideStartAt = false;
    int m_overrideStart = -1; // -1: none given
    bool m_overrideHasFormat = false;
    RtfListLevel m_overrideFormat;
};

// One \pn group: the numbering of the paragraph it is in.
class RtfParaNumberingReader : public RtfDestinationReader
{
public:
    RtfParaNumberingReader(RtfListNumbering &labels, const RtfTables &tables, RtfGroupStack &groups);

    void Open() override;
    bool Word(const RtfWordInfo &word, int value, bool hasValue) override;
    void Text(QByteArrayView bytes) override;
    bool Unicode(char16_t character) override;
    void GroupClosed() override;
    void Close(const RtfGroupState &outer) override;

private:
    RtfListNumbering &m_labels;
    const RtfTables &m_tables;
    RtfGroupStack &m_groups;
    CodePageDecoder m_decoder;
    RtfOldNumbering m_numbering;
    int m_font = -1;
    QString *m_text = nullptr; // \pntxtb's or \pntxta's, while in one
    qsizetype m_textDepth = 0;
};
