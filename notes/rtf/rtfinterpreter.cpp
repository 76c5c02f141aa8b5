#include "notes/rtf/rtfinterpreter.h"

#include <algorithm>

namespace {

constexpr int kMaxIndentTwips = 31680; // 22 inches, the widest page word processors allow
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxTableNesting = 8; // deeper tables go on at this level

// A toggle like \b is on without a parameter and off with \b0.
bool ToggleValue(int value, bool hasValue)
{
    return !hasValue || value != 0;
}

} // namespace

RtfInterpreter::RtfInterpreter(QByteArrayView input, QTextDocument *document)
    : m_tokens(input)
    , m_sink(document, m_tables)
{
    m_readers[size_t(RtfDestination::FontTable)] = &m_fontTable;
    m_readers[size_t(RtfDestination::ColourTable)] = &m_colourTable;
    m_readers[size_t(RtfDestination::Picture)] = &m_picture;
}

void RtfInterpreter::Run()
{
    for (;;) {
        RtfToken token = m_tokens.Next();
        if (token.kind == RtfToken::Kind::End || !Handle(token))
            break;
    }
    // Groups left open at the end of the file are closed there.
    while (m_groups.Depth() > 1)
        PopGroup();
    const RtfParaFormat lastParagraph = m_groups.State().para;
    if (m_groups.Depth() == 1)
        PopGroup();
    m_sink.Finish(lastParagraph);
}

bool RtfInterpreter::Handle(RtfToken token)
{
    if (token.kind == RtfToken::Kind::GroupOpen) {
        OpenGroup();
        return true;
    }
    if (token.kind == RtfToken::Kind::GroupClose)
        return CloseGroup();

    const RtfGroupReading &reading = m_groups.State().reading;
    if (reading.destination == RtfDestination::Skip) {
        // Only \upr's Unicode alternative leads out of a skipped group.
        if (token.kind == RtfToken::Kind::ControlWord && reading.unicodeAlternative != RtfDestination::Skip
            && token.bytes == "ud") {
            RtfGroupReading &changed = m_groups.Reading();
            changed.destination = changed.unicodeAlternative;
            changed.unicodeAlternative = RtfDestination::Skip;
        }
        return true;
    }
    if (m_fallbackToSkip > 0 && SkipFallback(token))
        return true;

    const bool starred = m_starPending;
    m_starPending = false;
    switch (token.kind) {
    case RtfToken::Kind::ControlWord:
        HandleWord(token, starred);
        break;
    case RtfToken::Kind::ControlSymbol:
        HandleSymbol(token.symbol);
        break;
    case RtfToken::Kind::Text:
        HandleText(token.bytes);
        break;
    case RtfToken::Kind::HexByte:
        HandleHexByte(static_cast<char>(token.hexValue));
        break;
    case RtfToken::Kind::Binary:
        if (RtfDestinationReader *reader = Reader())
            reader->Binary(token.bytes);
        break;
    default:
        break;
    }
    return true;
}

// Drops the characters that stand in for a \u character in readers that
// know no Unicode. Returns true when the whole token was such a character.
bool RtfInterpreter::SkipFallback(RtfToken &token)
{
    if (token.kind != RtfToken::Kind::Text) {
        --m_fallbackToSkip;
        return true;
    }
    const qsizetype skipped = qMin<qsizetype>(m_fallbackToSkip, token.bytes.size());
    m_fallbackToSkip -= int(skipped);
    token.bytes = token.bytes.sliced(skipped);
    return token.bytes.isEmpty();
}

void RtfInterpreter::OpenGroup()
{
    m_fallbackToSkip = 0;
    m_starPending = false;
    m_groups.Open();
    if (RtfDestinationReader *reader = Reader())
        reader->GroupOpened();
}

// Returns false when the group that holds the whole document closes: what
// follows it is not part of the document.
bool RtfInterpreter::CloseGroup()
{
    m_fallbackToSkip = 0;
    m_starPending = false;
    if (m_groups.Depth() == 0)
        return true; // a stray '}' before the document's group
    if (m_groups.Depth() == 1)
        return false;
    PopGroup();
    return true;
}

void RtfInterpreter::PopGroup()
{
    RtfDestinationReader *reader = Reader();
    const RtfDestination closed = m_groups.State().reading.destination;
    m_groups.Close();
    if (!reader)
        return;
    if (m_groups.State().reading.destination == closed)
        reader->GroupClosed();
    else
        reader->Close(m_groups.State());
}

RtfDestinationReader *RtfInterpreter::Reader() const
{
    return m_readers[size_t(m_groups.State().reading.destination)];
}

void RtfInterpreter::HandleWord(const RtfToken &token, bool starred)
{
    const RtfWordInfo word = LookupControlWord(token.bytes);
    if (starred && !IsDestination(word.group)) {
        m_groups.Reading().destination = RtfDestination::Skip;
        return;
    }
    const int value = token.parameter;
    const bool hasValue = token.hasParameter;
    if (RtfDestinationReader *reader = Reader(); reader && reader->Word(word, value, hasValue))
        return;

    const RtfGroupState &state = m_groups.State();
    const bool inBody = state.reading.destination == RtfDestination::Body;
    switch (word.group) {
    case RtfWordGroup::Unknown:
    case RtfWordGroup::TextDestination:
    case RtfWordGroup::UnicodeText: // outside \upr its text is simply text
        break;
    case RtfWordGroup::Destination:
        StartDestination(word.As<RtfDestination>());
        break;
    case RtfWordGroup::UnicodeAlternative: {
        RtfGroupReading &reading = m_groups.Reading();
        reading.unicodeAlternative = reading.destination;
        reading.destination = RtfDestination::Skip;
        break;
    }
    case RtfWordGroup::ListText:
        m_groups.Reading().listText = true;
        break;
    case RtfWordGroup::CodePage:
        HandleCodePage(word.value, value);
        break;
    case RtfWordGroup::DefaultFont:
        m_tables.defaultFont = value;
        break;
    case RtfWordGroup::UnicodeSkip:
        m_groups.Reading().unicodeSkip = std::clamp(value, 0, 255);
        break;
    case RtfWordGroup::Unicode:
        HandleUnicode(value);
        break;
    case RtfWordGroup::Font:
        m_groups.Chr().font = value;
        break;
    case RtfWordGroup::FontFamily:
    case RtfWordGroup::FontCharset:
    case RtfWordGroup::FontCodePage:
    case RtfWordGroup::ColourComponent:
    case RtfWordGroup::PictureFormat:
    case RtfWordGroup::PictureSize:
        break; // these mean something only in their destination
    case RtfWordGroup::CharReset:
    case RtfWordGroup::CharToggle:
    case RtfWordGroup::Underline:
    case RtfWordGroup::Script:
    case RtfWordGroup::Caps:
    case RtfWordGroup::CharNumber:
        HandleCharWord(word, value, hasValue);
        break;
    case RtfWordGroup::ParaReset:
    case RtfWordGroup::Align:
    case RtfWordGroup::ParaLength:
    case RtfWordGroup::LineMultiple:
    case RtfWordGroup::ParaShading:
        // List text's paragraph words describe its label, not the item.
        if (!state.reading.listText)
            HandleParaWord(word, value, hasValue);
        break;
    case RtfWordGroup::ParagraphEnd:
        if (inBody)
            m_sink.EndParagraph(state.para);
        break;
    case RtfWordGroup::Character:
        AppendCharacter(char16_t(word.value));
        break;
    case RtfWordGroup::Table:
        // List text's table words belong to its label, not to the item's cell.
        if (!state.reading.listText)
            HandleTableWord(word.As<RtfTableWord>(), value, hasValue);
        break;
    }
}

// Destinations with a reader are read where text would show; inside another
// destination (a picture in the font table) they are skipped.
void RtfInterpreter::StartDestination(RtfDestination destination)
{
    const RtfDestination current = m_groups.State().reading.destination;
    if (destination == current)
        return;
    if (destination != RtfDestination::Skip && current != RtfDestination::Body)
        destination = RtfDestination::Skip;
    m_groups.Reading().destination = destination;
    if (RtfDestinationReader *reader = Reader())
        reader->Open();
}

// \ansi, \mac, \pc and \pca name their code page; \ansicpgN gives its number.
void RtfInterpreter::HandleCodePage(int codePage, int value)
{
    if (codePage == 0)
        codePage = value;
    if (codePage > 0)
        m_tables.codePage = codePage;
}

void RtfInterpreter::HandleCharWord(const RtfWordInfo &word, int value, bool hasValue)
{
    RtfCharFormat &chr = m_groups.Chr();
    const bool on = ToggleValue(value, hasValue);
    switch (word.group) {
    case RtfWordGroup::CharReset:
        chr = RtfCharFormat();
        break;
    case RtfWordGroup::CharToggle:
        switch (word.As<RtfCharToggle>()) {
        case RtfCharToggle::Bold:
            chr.bold = on;
            break;
        case RtfCharToggle::Italic:
            chr.italic = on;
            break;
        case RtfCharToggle::Strike:
            chr.strike = on;
            break;
        case RtfCharToggle::Hidden:
            chr.hidden = on;
            break;
        }
        break;
    case RtfWordGroup::Underline:
        chr.underline = on ? word.As<RtfCharFormat::Underline>() : RtfCharFormat::Underline::None;
        break;
    case RtfWordGroup::Script:
        chr.script = on ? word.As<RtfCharFormat::Script>() : RtfCharFormat::Script::Normal;
        break;
    case RtfWordGroup::Caps:
        chr.caps = on ? word.As<RtfCharFormat::Caps>() : RtfCharFormat::Caps::Normal;
        break;
    case RtfWordGroup::CharNumber:
        switch (word.As<RtfCharNumber>()) {
        case RtfCharNumber::FontSize:
            chr.halfPoints = hasValue && value > 0 ? std::clamp(value, 2, kMaxHalfPoints) : 24;
            break;
        case RtfCharNumber::Raise: // by 3 pt without a number
            chr.raiseHalfPoints = hasValue ? std::clamp(value, -kMaxHalfPoints, kMaxHalfPoints) : 6;
            break;
        case RtfCharNumber::Lower:
            chr.raiseHalfPoints = hasValue ? -std::clamp(value, -kMaxHalfPoints, kMaxHalfPoints) : -6;
            break;
        case RtfCharNumber::Foreground:
            chr.foreground = std::clamp(value, -1, RtfTables::kMaxColours);
            break;
        case RtfCharNumber::Background:
            chr.background = std::clamp(value, -1, RtfTables::kMaxColours);
            break;
        }
        break;
    default:
        break;
    }
}

void RtfInterpreter::HandleParaWord(const RtfWordInfo &word, int value, bool hasValue)
{
    RtfParaFormat &para = m_groups.Para();
    switch (word.group) {
    case RtfWordGroup::ParaReset:
        para = RtfParaFormat();
        break;
    case RtfWordGroup::Align:
        para.align = word.As<RtfParaFormat::Align>();
        break;
    case RtfWordGroup::LineMultiple:
        para.lineMultiple = ToggleValue(value, hasValue);
        break;
    case RtfWordGroup::ParaShading:
        switch (word.As<RtfShadingWord>()) {
        case RtfShadingWord::Background:
            para.shading.background = std::clamp(value, -1, RtfTables::kMaxColours);
            break;
        case RtfShadingWord::Pattern:
            para.shading.pattern = std::clamp(value, -1, RtfTables::kMaxColours);
            break;
        case RtfShadingWord::Percent:
            para.shading.percent = std::clamp(value, 0, 10000);
            break;
        }
        break;
    case RtfWordGroup::ParaLength: {
        const int indent = std::clamp(value, -kMaxIndentTwips, kMaxIndentTwips);
        const int space = std::clamp(value, 0, kMaxIndentTwips);
        switch (word.As<RtfParaLength>()) {
        case RtfParaLength::LeftIndent:
            para.leftIndent = indent;
            break;
        case RtfParaLength::RightIndent:
            para.rightIndent = indent;
            break;
        case RtfParaLength::FirstIndent:
            para.firstIndent = indent;
            break;
        case RtfParaLength::SpaceBefore:
            para.spaceBefore = space;
            break;
        case RtfParaLength::SpaceAfter:
            para.spaceAfter = space;
            break;
        case RtfParaLength::LineSpacing:
            para.lineSpacing = indent;
            break;
        }
        break;
    }
    default:
        break;
    }
}

void RtfInterpreter::HandleTableWord(RtfTableWord word, int value, bool hasValue)
{
    const RtfGroupState &state = m_groups.State();
    const bool inBody = state.reading.destination == RtfDestination::Body;
    const int level = state.para.inTable ? state.para.nestLevel : 1;
    switch (word) {
    case RtfTableWord::InTable:
        m_groups.Para().inTable = true;
        break;
    case RtfTableWord::Level: {
        RtfParaFormat &para = m_groups.Para();
        para.inTable = hasValue && value > 0;
        para.nestLevel = std::clamp(value, 1, kMaxTableNesting);
        break;
    }
    case RtfTableWord::Cell:
        if (inBody)
            m_sink.EndCell(state.para, 1);
        break;
    case RtfTableWord::NestedCell:
        if (inBody)
            m_sink.EndCell(state.para, level);
        break;
    case RtfTableWord::Row:
        if (inBody)
            m_sink.EndRow(1);
        break;
    case RtfTableWord::NestedRow:
        // Written inside the nested row's properties, after its cells.
        if (inBody || state.reading.destination == RtfDestination::TableProperties)
            m_sink.EndRow(level);
        break;
    default:
        m_sink.DefineRow(level, word, value, hasValue);
        break;
    }
}

void RtfInterpreter::HandleSymbol(char symbol)
{
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        HandleText(QByteArrayView(&symbol, 1));
        break;
    case '~':
        AppendCharacter(0x00A0);
        break;
    case '-':
        AppendCharacter(0x00AD);
        break;
    case '_':
        AppendCharacter(0x2011);
        break;
    case '*':
        m_starPending = true;
        break;
    default:
        break; // \: \| and the like mark index and formula entries
    }
}

void RtfInterpreter::HandleText(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    if (RtfDestinationReader *reader = Reader()) {
        reader->Text(bytes);
        return;
    }
    const RtfGroupState &state = m_groups.State();
    if (state.reading.destination == RtfDestination::Body && !state.chr.hidden)
        m_sink.AppendBytes(bytes, m_tables.CodePageOf(state.chr), state.chr, state.para);
}

void RtfInterpreter::HandleHexByte(char byte)
{
    if (RtfDestinationReader *reader = Reader())
        reader->HexByte(byte);
    else
        HandleText(QByteArrayView(&byte, 1));
}

void RtfInterpreter::HandleUnicode(int value)
{
    if (value < 0)
        value += 65536;
    const char16_t character = value >= 0 && value <= 0xFFFF ? char16_t(value) : char16_t(0xFFFD);
    if (RtfDestinationReader *reader = Reader(); reader && !reader->Unicode(character))
        return;
    AppendCharacter(character);
    m_fallbackToSkip = m_groups.State().reading.unicodeSkip;
}

void RtfInterpreter::AppendCharacter(char16_t character)
{
    const RtfGroupState &state = m_groups.State();
    if (state.reading.destination != RtfDestination::Body || state.chr.hidden)
        return;
    m_sink.AppendText(QStringView(&character, 1), state.chr, state.para);
}
