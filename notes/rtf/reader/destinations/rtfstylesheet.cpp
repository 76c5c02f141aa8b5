#include "notes/rtf/reader/destinations/rtfstylesheet.h"

#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/reader/rtfgroupstate.h"

#include <utility>

namespace {

// The words a style keeps: its character and paragraph attributes, its font
// and its list. (\pard and styles named inside a style's entry mean nothing
// to it.)
bool IsFormattingWord(RtfWordGroup group)
{
    switch (FormatRoleOf(group)) {
    case RtfFormatRole::CharAttribute:
    case RtfFormatRole::CharReset:
    case RtfFormatRole::Font:
    case RtfFormatRole::ParaAttribute:
    case RtfFormatRole::List:
        return true;
    case RtfFormatRole::None:
    case RtfFormatRole::ParaReset:
    case RtfFormatRole::Style:
        return false;
    }
    return false;
}

} // namespace

// The pointer leads into the hash, so it holds only until paragraphStyles next changes.
const RtfStyle *RtfStyleSheet::Paragraph(int number) const
{
    const auto found = paragraphStyles.constFind(number);
    return found == paragraphStyles.constEnd() ? nullptr : &found.value();
}

RtfCharFormat RtfStyleSheet::PlainFormat(int paragraphStyle) const
{
    if (const RtfStyle *style = Paragraph(paragraphStyle))
        return style->chr;
    if (const RtfStyle *normal = Paragraph(0))
        return normal->chr;
    return RtfCharFormat();
}

RtfParaFormat RtfStyleSheet::ResetFormat() const
{
    const RtfStyle *normal = Paragraph(0);
    return normal ? normal->para.WithStatedSpacing(RtfParaFormat()) : RtfParaFormat();
}

void RtfStyleSheet::ApplyCharacterStyle(int number, RtfCharFormat &chr) const
{
    const auto found = characterStyles.constFind(number);
    if (found == characterStyles.constEnd())
        return;
    chr.AddStyle(found->chr);
}

RtfStyleSheetReader::RtfStyleSheetReader(RtfStyleSheet &sheet, RtfGroupStack &groups, Apply apply)
    : m_sheet(sheet)
    , m_groups(groups)
    , m_apply(std::move(apply))
{ }

void RtfStyleSheetReader::Open()
{
    // With the sheet's group at depth 2, entries are at depth 3, and a group inside an entry, at
    // depth 4, starts no new one.
    m_depth = m_groups.Depth();
    StartEntry();
}

bool RtfStyleSheetReader::Word(const RtfWordInfo &word, int value, bool hasValue)
{
    switch (word.group) {
    case RtfWordGroup::ParagraphStyle:
    case RtfWordGroup::CharacterStyle:
    case RtfWordGroup::OtherStyle:
        m_entry.kind = word.group == RtfWordGroup::ParagraphStyle ? Kind::Paragraph
            : word.group == RtfWordGroup::CharacterStyle          ? Kind::Character
                                                                  : Kind::Other;
        m_entry.number = value;
        m_open = true;
        return true;
    case RtfWordGroup::StyleBasedOn:
        m_entry.basedOn = value;
        return true;
    case RtfWordGroup::WordStyleInfo:
        m_writtenWhole = true;
        return true;
    case RtfWordGroup::ParaReset:
    case RtfWordGroup::Table:
        return true; // nothing a style keeps, nor a table row
    default:
        break;
    }
    if (!IsFormattingWord(word.group))
        return false;
    m_open = true;
    if (m_words < RtfLimit::kMaxStyleWords) {
        m_entry.words.push_back({word, value, hasValue});
        ++m_words;
    }
    return true;
}

void RtfStyleSheetReader::Text(QByteArrayView bytes)
{
    m_open = true;
    // The entry's name ends with ';'.
    if (bytes.contains(';'))
        Commit();
}

void RtfStyleSheetReader::GroupOpened()
{
    if (m_groups.Depth() != m_depth + 1)
        return;
    Commit();
    StartEntry();
}

void RtfStyleSheetReader::GroupClosed()
{
    // The depth is already back at the sheet's level when an entry's group has closed. After
    // "{\s1\b name;}" the ';' has committed the entry, so this call adds nothing.
    if (m_groups.Depth() == m_depth)
        Commit();
}

void RtfStyleSheetReader::Close(const RtfGroupState &outer)
{
    Q_UNUSED(outer);
    // The order matters: the last entry must be in the list before Resolve, and Normal can be
    // looked up only after it.
    Commit();
    Resolve();
    // Normal is what the text is in until the file says otherwise.
    if (const RtfStyle *normal = m_sheet.Paragraph(0)) {
        m_groups.Chr() = normal->chr;
        RtfParaFormat &para = m_groups.Para();
        // Being in a table belongs to the place in the text, not to Normal, so it survives the
        // assignment.
        const bool inTable = para.inTable;
        para = normal->para;
        para.inTable = inTable;
    }
}

void RtfStyleSheetReader::StartEntry()
{
    m_entry = Entry();
    m_open = false;
}

void RtfStyleSheetReader::Commit()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_entry.kind != Kind::Other && m_entries.size() < size_t(RtfLimit::kMaxStyles))
        m_entries.push_back(std::move(m_entry));
    // The entry may have been moved from, so it is made new before more words arrive.
    m_entry = Entry();
}

void RtfStyleSheetReader::Resolve()
{
    ResolveKind(Kind::Paragraph, m_sheet.paragraphStyles);
    ResolveKind(Kind::Character, m_sheet.characterStyles);
    m_entries.clear();
    m_words = 0;
    m_writtenWhole = false;
}

// Each style is its parent's formats with its own words applied on top;
// parents are resolved first, without recursion. A parent that is missing,
// or that leads back to the style, is left out: the style then starts from
// the reader's defaults. Word writes each style whole, with \sbasedon only
// saying where it came from: its heading based on Normal's 10 pt after has
// none of its own because it says none, so its styles are their own words.
void RtfStyleSheetReader::ResolveKind(Kind kind, QHash<int, RtfStyle> &styles)
{
    if (m_writtenWhole) {
        for (const Entry &entry : m_entries) {
            if (entry.kind == kind)
                styles.insert(entry.number, StyleOf(entry, RtfStyle()));
        }
        return;
    }
    QHash<int, size_t> byNumber; // a later entry of the same number replaces an earlier
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].kind == kind)
            byNumber.insert(m_entries[i].number, i);
    }
    enum State : quint8 { Unresolved, InChain, Done };
    std::vector<State> state(m_entries.size(), Unresolved);
    std::vector<size_t> chain;
    // In the file's order, so a cycle is always cut at the same link.
    for (size_t first = 0; first < m_entries.size(); ++first) {
        if (m_entries[first].kind != kind || byNumber.value(m_entries[first].number) != first)
            continue;
        chain.clear();
        for (size_t at = first; state[at] == Unresolved;) {
            state[at] = InChain;
            chain.push_back(at);
            const auto parent = byNumber.constFind(m_entries[at].basedOn);
            if (parent == byNumber.cend())
                break;
            at = parent.value();
        }
        for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
            const Entry &entry = m_entries[*link];
            RtfStyle base;
            const auto parent = byNumber.constFind(entry.basedOn);
            if (parent != byNumber.cend() && state[parent.value()] == Done)
                base = styles.value(entry.basedOn);
            styles.insert(entry.number, StyleOf(entry, base));
            state[*link] = Done;
        }
    }
}

RtfStyle RtfStyleSheetReader::StyleOf(const Entry &entry, RtfStyle base) const
{
    for (const RtfStyleWord &word : entry.words)
        m_apply(base.chr, base.para, word);
    base.para.style = entry.number;
    return base;
}
