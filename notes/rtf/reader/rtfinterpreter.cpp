#include "notes/rtf/reader/rtfinterpreter.h"

#include "notes/rtf/document/rtflimits.h"

#include <algorithm>

RtfInterpreter::RtfInterpreter(QByteArrayView input, QTextDocument *document, const RtfParagraphCheck &check,
                               RtfReadProfile *profile)
    : m_input(input)
    , m_tokens(input)
    , m_sink(document, m_tables, check, profile)
{
    m_readers.Set(RtfDestination::FontTable, m_fontTable);
    m_readers.Set(RtfDestination::ColourTable, m_colourTable);
    m_readers.Set(RtfDestination::Picture, m_picture);
    m_readers.Set(RtfDestination::Note, m_notes);
    m_readers.Set(RtfDestination::FieldInstruction, m_fields);
    m_readers.Set(RtfDestination::StyleSheet, m_styleSheet);
    m_readers.Set(RtfDestination::Lists, m_listTable);
    m_readers.Set(RtfDestination::ParaNumbering, m_paraNumbering);
    m_readers.Set(RtfDestination::ListText, m_listText);
    m_readers.Set(RtfDestination::PictureCopy, m_pictureCopy);
    m_readers.Set(RtfDestination::ShapeInstruction, m_shape);
}

bool RtfInterpreter::Run()
{
    for (;;) {
        RtfToken token = m_tokens.Next();
        if (token.kind == RtfToken::Kind::End || !Handle(token) || m_sink.Stopped())
            break;
    }
    if (m_sink.Stopped())
        return false;
    // Groups left open at the end of the file are closed there.
    while (m_groups.Depth() > 1)
        PopGroup();
    const RtfParaFormat lastParagraph = m_groups.State().para;
    if (m_groups.Depth() == 1)
        PopGroup();
    m_held.ReleaseHeld(lastParagraph);
    ShowNotes(lastParagraph);
    m_sink.Finish(lastParagraph);
    return !m_sink.Stopped();
}

// Footnotes and endnotes follow the body, each note's group read again as
// text of the body's, from the formats \pard\plain gives.
void RtfInterpreter::ShowNotes(const RtfParaFormat &bodyEnd)
{
    const std::vector<RtfNoteText> texts = m_notes.TakeTexts();
    if (texts.empty())
        return;
    m_sink.EndOpenParagraph(bodyEnd);
    m_sink.StartNotes();
    m_sink.SetRowOpen(false);
    for (const RtfNoteText &note : texts) {
        if (m_sink.Stopped())
            return;
        ShowNote(note);
    }
}

void RtfInterpreter::ShowNote(const RtfNoteText &note)
{
    m_held.HoldNoteMark(note.mark, note.ownMark);
    m_tokens = RtfTokenizer(m_input.sliced(note.begin, note.end - note.begin));
    m_carry = TokenCarry();
    m_groups.Open();
    m_groups.Para() = m_styles.ResetFormat();
    m_groups.Chr() = m_styles.PlainFormat(0);
    for (;;) {
        const RtfToken token = m_tokens.Next();
        if (token.kind == RtfToken::Kind::End || !Handle(token) || m_sink.Stopped())
            break;
    }
    while (m_groups.Depth() > 1)
        PopGroup();
    const RtfParaFormat last = m_groups.State().para;
    m_held.ReleaseHeld(last);
    m_sink.EndOpenParagraph(last);
    m_sink.SetRowOpen(false); // a row the note left open ends with it
    PopGroup();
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
    if (m_carry.fallbackToSkip > 0 && SkipFallback(token))
        return true;

    const bool starred = m_carry.starPending;
    m_carry.starPending = false;
    switch (token.kind) {
    case RtfToken::Kind::ControlWord:
        HandleWord(token, starred);
        break;
    case RtfToken::Kind::ControlSymbol:
        HandleSymbol(token.symbol);
        break;
    case RtfToken::Kind::Text:
        m_text.Text(token.bytes);
        break;
    case RtfToken::Kind::HexByte:
        m_text.HexByte(static_cast<char>(token.hexValue));
        break;
    case RtfToken::Kind::Binary:
        if (RtfDestinationReader *reader = m_readers.Current())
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
        --m_carry.fallbackToSkip;
        return true;
    }
    const qsizetype skipped = qMin<qsizetype>(m_carry.fallbackToSkip, token.bytes.size());
    m_carry.fallbackToSkip -= int(skipped);
    token.bytes = token.bytes.sliced(skipped);
    return token.bytes.isEmpty();
}

void RtfInterpreter::OpenGroup()
{
    m_carry = TokenCarry();
    m_groups.Open();
    if (RtfDestinationReader *reader = m_readers.Current())
        reader->GroupOpened();
}

// Returns false when the group that holds the whole document closes: what
// follows it is not part of the document.
bool RtfInterpreter::CloseGroup()
{
    m_carry = TokenCarry();
    if (m_groups.Depth() == 0)
        return true; // a stray '}' before the document's group
    if (m_groups.Depth() == 1)
        return false;
    PopGroup();
    return true;
}

void RtfInterpreter::PopGroup()
{
    RtfDestinationReader *reader = m_readers.Current();
    const RtfDestination closed = m_groups.State().reading.destination;
    const qsizetype depth = m_groups.Depth();
    m_shapeText.GroupClosing(depth);
    m_groups.Close();
    if (reader && m_groups.State().reading.destination == closed)
        reader->GroupClosed();
    else if (reader)
        reader->Close(m_groups.State());
    if (const std::optional<RtfSymbolField> symbol = m_fields.GroupEnded(depth, m_shown))
        m_text.SymbolField(*symbol);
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
    if (RtfDestinationReader *reader = m_readers.Current(); reader && reader->Word(word, value, hasValue))
        return;
    if (!m_format.Handle(word, value, hasValue) && !HandleReadingWord(word, value))
        HandleContentWord(word, value, hasValue);
}

// A word that changes how the file is read: where a group's text goes, its
// code page, Unicode and the document's defaults. False for other words.
// Words that mean something only inside their destination (a font table's
// \fcharset, a picture's size) do nothing elsewhere.
bool RtfInterpreter::HandleReadingWord(const RtfWordInfo &word, int value)
{
    switch (word.group) {
    case RtfWordGroup::Destination:
        StartDestination(word.As<RtfDestination>());
        break;
    case RtfWordGroup::UnicodeAlternative: {
        RtfGroupReading &reading = m_groups.Reading();
        reading.unicodeAlternative = reading.destination;
        reading.destination = RtfDestination::Skip;
        break;
    }
    case RtfWordGroup::NestedTableProperties:
        m_groups.Reading().nestedTableProperties = true;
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
        if (m_text.Unicode(value))
            m_carry.fallbackToSkip = m_groups.State().reading.unicodeSkip;
        break;
    case RtfWordGroup::DefaultTab:
        m_sink.SetDefaultTab(std::clamp(value, RtfLimit::kMinDefaultTabTwips, RtfLimit::kMaxIndentTwips));
        break;
    case RtfWordGroup::PictureRole:
        m_groups.Reading().pictureRole = word.As<RtfPictureRole>();
        if ((m_shapeText.Shown() || m_pictures.ShapeFloats())
            && word.As<RtfPictureRole>() == RtfPictureRole::Alternative)
            m_groups.Reading().destination = RtfDestination::Skip;
        break;
    case RtfWordGroup::ShapeProperty: // outside a shape's properties
        if (word.As<RtfShapeWord>() == RtfShapeWord::Property)
            StartDestination(RtfDestination::Skip);
        break;
    case RtfWordGroup::NoteNumbering:
    case RtfWordGroup::NoteStart:
        HandleNoteWord(word, value);
        break;
    case RtfWordGroup::ListTablePart:
    case RtfWordGroup::ParaNumberingText:
    case RtfWordGroup::FontAlternative:
        // Parts of a table or numbering found outside it show nothing.
        m_groups.Reading().destination = RtfDestination::Skip;
        break;
    default:
        return false;
    }
    return true;
}

// A word that puts something into the text: a paragraph mark, a character,
// a table's cell or row, a note's mark, a field.
void RtfInterpreter::HandleContentWord(const RtfWordInfo &word, int value, bool hasValue)
{
    const RtfGroupState &state = m_groups.State();
    const bool inText = m_readers.InText();
    switch (word.group) {
    case RtfWordGroup::Field:
        if (inText)
            m_fields.Start(m_groups.Depth(), m_shown);
        break;
    case RtfWordGroup::TextDestination:
        if (inText && word.value == kFieldResultWord)
            m_fields.ResultStarted(m_groups.Depth());
        break;
    case RtfWordGroup::ParagraphEnd:
        if (inText) {
            m_held.BeforeContent(state.para);
            m_sink.EndParagraph(state.para, &state.chr);
            m_held.EndParagraphContent();
        }
        break;
    case RtfWordGroup::Character:
        m_text.Character(char32_t(word.value));
        break;
    case RtfWordGroup::Table:
        m_tableWords.Handle(word.As<RtfTableWord>(), value, hasValue, inText);
        break;
    case RtfWordGroup::NoteMark:
        if (inText && !state.chr.hidden && m_notes.ShowingTexts()) {
            m_held.ShowNoteMark(state.chr, state.para);
        } else if (inText && !state.chr.hidden) {
            m_held.BeforeContent(state.para);
            m_notes.Mark(state.chr, state.para);
        }
        break;
    default:
        break; // unknown words, and those of other destinations
    }
}

void RtfInterpreter::HandleNoteWord(const RtfWordInfo &word, int value)
{
    // A note style comes packed in the word's table value: kind 1 with style 4 is 1 | 4 << 8 =
    // 1025, from which & 0xFF gives 1 and >> 8 gives 4. The file's own number counts just for the
    // NoteStart words.
    if (word.group == RtfWordGroup::NoteStart)
        m_notes.SetStart(word.As<RtfNoteKind>(), value);
    else
        m_notes.SetStyle(RtfNoteKind(word.value & 0xFF), RtfNoteStyle(word.value >> 8));
}

// Destinations with a reader are read where text would show; inside another
// destination (a picture in the font table) they are skipped.
void RtfInterpreter::StartDestination(RtfDestination destination)
{
    const RtfDestination current = m_groups.State().reading.destination;
    if (destination == current)
        return;
    // The notes' text, shown after the body, holds no further notes.
    if (destination == RtfDestination::Note && m_notes.ShowingTexts())
        destination = RtfDestination::Skip;
    const RtfDestinationReader *outer = m_readers.Current();
    if (destination != RtfDestination::Skip && current != RtfDestination::Body
        && !(outer && outer->Admits(destination)))
        destination = RtfDestination::Skip;
    if (destination == RtfDestination::ShapeText) {
        m_shapeText.Start(current == RtfDestination::ShapeInstruction ? m_shape.TextBoxFloat()
                                                                      : std::nullopt);
        return;
    }
    if (destination == RtfDestination::ShapeInstruction)
        m_shapeText.ShapeStarted();
    m_groups.Reading().destination = destination;
    if (destination == RtfDestination::ListText)
        m_held.DropLeadingSpaces();
    if (RtfDestinationReader *reader = m_readers.Current())
        reader->Open();
}

// \ansi, \mac, \pc and \pca name their code page; \ansicpgN gives its number.
void RtfInterpreter::HandleCodePage(int codePage, int value)
{
    // \ansicpg1252 comes with 0 and 1252, so 1252 is taken; \pc comes with 437 and its parameter
    // is ignored. \ansicpg0 or a negative number leaves the page as it was. The page is kept in
    // m_tables, not in the group, so a closing brace does not undo it.
    if (codePage == 0)
        codePage = value;
    if (codePage > 0)
        m_tables.codePage = codePage;
}

void RtfInterpreter::HandleSymbol(char symbol)
{
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        m_text.Text(QByteArrayView(&symbol, 1));
        break;
    case '~':
        m_text.Character(0x00A0);
        break;
    case '-':
        m_text.Character(0x00AD);
        break;
    case '_':
        m_text.Character(0x2011);
        break;
    case '*':
        m_carry.starPending = true;
        break;
    default:
        break; // \: \| and the like mark index and formula entries
    }
}
