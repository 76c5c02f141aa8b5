#include "notes/rtf/rtfinterpreter.h"

#include "notes/rtf/rtfcodepage.h"

#include <QImage>
#include <QSizeF>

#include <algorithm>

namespace {

constexpr int kMaxIndentTwips = 31680; // 22 inches, the widest page word processors allow
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxFontNameBytes = 256;
constexpr int kMaxPicturePixels = 20000;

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
    m_stack.reserve(64);
    m_stack.emplace_back();
}

void RtfInterpreter::Run()
{
    for (;;) {
        RtfToken token = m_tokens.Next();
        if (token.kind == RtfToken::Kind::End || !Handle(token))
            break;
    }
    // Groups left open at the end of the file are closed there.
    while (m_stack.size() > 2)
        PopGroup();
    const RtfParaFormat lastParagraph = Top().para;
    if (m_stack.size() == 2)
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

    GroupState &state = Top();
    if (state.destination == Destination::Skip) {
        // Only \upr's Unicode alternative leads out of a skipped group.
        if (token.kind == RtfToken::Kind::ControlWord && state.unicodeAlternative != Destination::Skip
            && token.bytes == "ud") {
            state.destination = state.unicodeAlternative;
            state.unicodeAlternative = Destination::Skip;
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
    case RtfToken::Kind::HexByte: {
        const char byte = static_cast<char>(token.hexValue);
        if (state.destination == Destination::Picture)
            break; // pictures are plain hex digits; an escape there is noise
        HandleText(QByteArrayView(&byte, 1));
        break;
    }
    case RtfToken::Kind::Binary:
        if (state.destination == Destination::Picture && m_picture.pendingNibble < 0
            && (m_picture.kind == Picture::Kind::Png || m_picture.kind == Picture::Kind::Jpeg))
            m_picture.data.append(token.bytes);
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
    if (m_overflowDepth > 0 || int(m_stack.size()) >= kMaxDepth) {
        ++m_overflowDepth;
        return;
    }
    m_stack.push_back(m_stack.back());
}

// Returns false when the group that holds the whole document closes: what
// follows it is not part of the document.
bool RtfInterpreter::CloseGroup()
{
    m_fallbackToSkip = 0;
    m_starPending = false;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return true;
    }
    if (m_stack.size() == 1)
        return true; // a stray '}' before the document's group
    if (m_stack.size() == 2)
        return false;
    PopGroup();
    return true;
}

void RtfInterpreter::PopGroup()
{
    const Destination closed = Top().destination;
    m_stack.pop_back();
    const Destination outer = m_stack.back().destination;
    switch (closed) {
    case Destination::FontTable:
        CommitFont();
        if (outer != Destination::FontTable)
            m_sink.TablesChanged();
        break;
    case Destination::ColourTable:
        if (outer != Destination::ColourTable)
            m_sink.TablesChanged();
        break;
    case Destination::Picture:
        if (outer != Destination::Picture)
            FinishPicture();
        break;
    default:
        break;
    }
}

void RtfInterpreter::HandleWord(const RtfToken &token, bool starred)
{
    const RtfWordInfo info = LookupControlWord(token.bytes);
    if (starred && !IsDestination(info.word)) {
        Top().destination = Destination::Skip;
        return;
    }
    const int value = token.parameter;
    const bool hasValue = token.hasParameter;
    if (HandleDestinationWord(info.word) || HandleDocumentWord(info.word, value, hasValue)
        || HandleCharWord(info.word, value, hasValue) || HandleBodyWord(info, value)
        || HandlePictureWord(info.word, value) || Top().listText) {
        return;
    }
    if (!HandleTableWord(info.word, value, hasValue))
        HandleParaWord(info.word, value, hasValue);
}

bool RtfInterpreter::HandleDestinationWord(RtfWord word)
{
    GroupState &state = Top();
    switch (word) {
    case RtfWord::FontTable:
        state.destination = Destination::FontTable;
        m_fontOpen = false;
        return true;
    case RtfWord::ColourTable:
        state.destination = Destination::ColourTable;
        m_colourGiven = false;
        m_red = m_green = m_blue = 0;
        return true;
    case RtfWord::Picture:
        if (state.destination == Destination::Body) {
            state.destination = Destination::Picture;
            m_picture = Picture();
        } else if (state.destination != Destination::Picture) {
            state.destination = Destination::Skip;
        }
        return true;
    case RtfWord::SkipDestination:
        state.destination = Destination::Skip;
        return true;
    case RtfWord::KeepDestination:
        return true;
    case RtfWord::AlternateText:
        state.unicodeAlternative = state.destination;
        state.destination = Destination::Skip;
        return true;
    case RtfWord::UnicodeText:
        return true; // outside \upr its text is simply text
    case RtfWord::ListText:
        state.listText = true;
        return true;
    default:
        return false;
    }
}

bool RtfInterpreter::HandleDocumentWord(RtfWord word, int value, bool hasValue)
{
    GroupState &state = Top();
    switch (word) {
    case RtfWord::Ansi:
        m_tables.codePage = RtfCodePage::kWestern;
        return true;
    case RtfWord::Mac:
        m_tables.codePage = 10000;
        return true;
    case RtfWord::Pc:
        m_tables.codePage = 437;
        return true;
    case RtfWord::Pca:
        m_tables.codePage = 850;
        return true;
    case RtfWord::AnsiCodePage:
        if (value > 0)
            m_tables.codePage = value;
        return true;
    case RtfWord::DefaultFont:
        m_tables.defaultFont = value;
        return true;
    case RtfWord::UnicodeSkip:
        state.unicodeSkip = std::clamp(value, 0, 255);
        return true;
    case RtfWord::Unicode:
        HandleUnicode(value);
        return true;
    case RtfWord::Font:
        if (state.destination == Destination::FontTable)
            StartFont(value);
        else
            state.chr.font = value;
        return true;
    case RtfWord::FontCharset:
        m_font.codePage = RtfCodePage::ForCharset(value, 0);
        return true;
    case RtfWord::FontCodePage:
        if (value > 0)
            m_font.codePage = value;
        return true;
    case RtfWord::FamilyNil:
        m_font.hint = QFont::AnyStyle;
        return true;
    case RtfWord::FamilyRoman:
        m_font.hint = QFont::Serif;
        return true;
    case RtfWord::FamilySwiss:
        m_font.hint = QFont::SansSerif;
        return true;
    case RtfWord::FamilyModern:
        m_font.hint = QFont::TypeWriter;
        return true;
    case RtfWord::FamilyScript:
        m_font.hint = QFont::Cursive;
        return true;
    case RtfWord::FamilyDecor:
        m_font.hint = QFont::Decorative;
        return true;
    case RtfWord::FamilyTech:
        m_font.hint = QFont::AnyStyle;
        return true;
    case RtfWord::Red:
        m_red = std::clamp(value, 0, 255);
        m_colourGiven = true;
        return true;
    case RtfWord::Green:
        m_green = std::clamp(value, 0, 255);
        m_colourGiven = true;
        return true;
    case RtfWord::Blue:
        m_blue = std::clamp(value, 0, 255);
        m_colourGiven = true;
        return true;
    default:
        Q_UNUSED(hasValue);
        return false;
    }
}

bool RtfInterpreter::HandleTableWord(RtfWord word, int value, bool hasValue)
{
    GroupState &state = Top();
    switch (word) {
    case RtfWord::InTable:
        state.para.inTable = true;
        return true;
    case RtfWord::TableLevel:
        state.para.inTable = hasValue && value > 0;
        return true;
    case RtfWord::RowDefaults:
        m_sink.DefineRow();
        return true;
    case RtfWord::CellBoundary:
        m_sink.AddCellBoundary(std::clamp(value, 0, 2 * kMaxIndentTwips));
        return true;
    case RtfWord::Cell:
        if (state.destination == Destination::Body)
            m_sink.EndCell(state.para);
        return true;
    case RtfWord::NestedCell:
        // Tables inside cells are shown flat, their cells apart by a tab.
        AppendCharacter(u'\t');
        return true;
    case RtfWord::Row:
        if (state.destination == Destination::Body)
            m_sink.EndRow();
        return true;
    default:
        return false;
    }
}

bool RtfInterpreter::HandleCharWord(RtfWord word, int value, bool hasValue)
{
    RtfCharFormat &chr = Top().chr;
    const bool on = ToggleValue(value, hasValue);
    const auto underline = [&](RtfCharFormat::Underline style) {
        chr.underline = on ? style : RtfCharFormat::Underline::None;
    };
    switch (word) {
    case RtfWord::Plain:
        chr = RtfCharFormat();
        return true;
    case RtfWord::Bold:
        chr.bold = on;
        return true;
    case RtfWord::Italic:
        chr.italic = on;
        return true;
    case RtfWord::Underline:
        underline(RtfCharFormat::Underline::Single);
        return true;
    case RtfWord::UnderlineDotted:
        underline(RtfCharFormat::Underline::Dotted);
        return true;
    case RtfWord::UnderlineDashed:
        underline(RtfCharFormat::Underline::Dashed);
        return true;
    case RtfWord::UnderlineDashDot:
        underline(RtfCharFormat::Underline::DashDot);
        return true;
    case RtfWord::UnderlineDashDotDot:
        underline(RtfCharFormat::Underline::DashDotDot);
        return true;
    case RtfWord::UnderlineWave:
        underline(RtfCharFormat::Underline::Wave);
        return true;
    case RtfWord::UnderlineNone:
        chr.underline = RtfCharFormat::Underline::None;
        return true;
    case RtfWord::Strike:
        chr.strike = on;
        return true;
    case RtfWord::Hidden:
        chr.hidden = on;
        return true;
    case RtfWord::Sub:
        chr.script = on ? RtfCharFormat::Script::Sub : RtfCharFormat::Script::Normal;
        return true;
    case RtfWord::Super:
        chr.script = on ? RtfCharFormat::Script::Super : RtfCharFormat::Script::Normal;
        return true;
    case RtfWord::NoSuperSub:
        chr.script = RtfCharFormat::Script::Normal;
        return true;
    case RtfWord::Up:
        chr.raiseHalfPoints = hasValue ? std::clamp(value, -kMaxHalfPoints, kMaxHalfPoints) : 6;
        return true;
    case RtfWord::Down:
        chr.raiseHalfPoints = hasValue ? -std::clamp(value, -kMaxHalfPoints, kMaxHalfPoints) : -6;
        return true;
    case RtfWord::FontSize:
        chr.halfPoints = hasValue && value > 0 ? std::clamp(value, 2, kMaxHalfPoints) : 24;
        return true;
    case RtfWord::Foreground:
        chr.foreground = std::clamp(value, -1, RtfTables::kMaxColours);
        return true;
    case RtfWord::Background:
        chr.background = std::clamp(value, -1, RtfTables::kMaxColours);
        return true;
    case RtfWord::Caps:
        chr.caps = on ? RtfCharFormat::Caps::All : RtfCharFormat::Caps::Normal;
        return true;
    case RtfWord::SmallCaps:
        chr.caps = on ? RtfCharFormat::Caps::Small : RtfCharFormat::Caps::Normal;
        return true;
    default:
        return false;
    }
}

bool RtfInterpreter::HandleParaWord(RtfWord word, int value, bool hasValue)
{
    RtfParaFormat &para = Top().para;
    const int indent = std::clamp(value, -kMaxIndentTwips, kMaxIndentTwips);
    const int space = std::clamp(value, 0, kMaxIndentTwips);
    switch (word) {
    case RtfWord::Pard:
        para = RtfParaFormat();
        return true;
    case RtfWord::AlignLeft:
        para.align = RtfParaFormat::Align::Left;
        return true;
    case RtfWord::AlignCenter:
        para.align = RtfParaFormat::Align::Center;
        return true;
    case RtfWord::AlignRight:
        para.align = RtfParaFormat::Align::Right;
        return true;
    case RtfWord::AlignJustify:
        para.align = RtfParaFormat::Align::Justify;
        return true;
    case RtfWord::LeftIndent:
        para.leftIndent = indent;
        return true;
    case RtfWord::RightIndent:
        para.rightIndent = indent;
        return true;
    case RtfWord::FirstIndent:
        para.firstIndent = indent;
        return true;
    case RtfWord::SpaceBefore:
        para.spaceBefore = space;
        return true;
    case RtfWord::SpaceAfter:
        para.spaceAfter = space;
        return true;
    case RtfWord::LineSpacing:
        para.lineSpacing = indent;
        return true;
    case RtfWord::LineMultiple:
        para.lineMultiple = ToggleValue(value, hasValue);
        return true;
    default:
        return false;
    }
}

bool RtfInterpreter::HandleBodyWord(const RtfWordInfo &info, int value)
{
    Q_UNUSED(value);
    GroupState &state = Top();
    switch (info.word) {
    case RtfWord::Par:
        if (state.destination == Destination::Body)
            m_sink.EndParagraph(state.para);
        return true;
    case RtfWord::Line:
        AppendCharacter(QChar::LineSeparator);
        return true;
    case RtfWord::Tab:
        AppendCharacter(u'\t');
        return true;
    case RtfWord::Character:
        AppendCharacter(info.character);
        return true;
    default:
        return false;
    }
}

bool RtfInterpreter::HandlePictureWord(RtfWord word, int value)
{
    if (Top().destination != Destination::Picture)
        return false;
    const int length = std::clamp(value, 0, 1 << 24);
    switch (word) {
    case RtfWord::PngBlip:
        m_picture.kind = Picture::Kind::Png;
        return true;
    case RtfWord::JpegBlip:
        m_picture.kind = Picture::Kind::Jpeg;
        return true;
    case RtfWord::OtherBlip:
        m_picture.kind = Picture::Kind::Unsupported;
        m_picture.data.clear();
        return true;
    case RtfWord::PictureWidth:
        m_picture.width = length;
        return true;
    case RtfWord::PictureHeight:
        m_picture.height = length;
        return true;
    case RtfWord::PictureGoalWidth:
        m_picture.goalWidth = length;
        return true;
    case RtfWord::PictureGoalHeight:
        m_picture.goalHeight = length;
        return true;
    case RtfWord::PictureScaleX:
        m_picture.scaleX = std::clamp(value, 1, 10000);
        return true;
    case RtfWord::PictureScaleY:
        m_picture.scaleY = std::clamp(value, 1, 10000);
        return true;
    default:
        return false;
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
    const GroupState &state = Top();
    switch (state.destination) {
    case Destination::Body:
        if (!state.chr.hidden)
            m_sink.AppendBytes(bytes, m_tables.CodePageOf(state.chr), state.chr, state.para);
        break;
    case Destination::FontTable:
        AppendFontName(bytes);
        break;
    case Destination::ColourTable:
        AppendColourText(bytes);
        break;
    case Destination::Picture:
        AppendPictureHex(bytes);
        break;
    case Destination::Skip:
        break;
    }
}

void RtfInterpreter::HandleUnicode(int value)
{
    GroupState &state = Top();
    if (state.destination == Destination::FontTable)
        return; // font names keep their code page spelling
    if (value < 0)
        value += 65536;
    // No text holds a NUL; lone surrogates are mended once pairs are joined.
    const char16_t character = value > 0 && value <= 0xFFFF ? char16_t(value) : char16_t(0xFFFD);
    AppendCharacter(character);
    m_fallbackToSkip = state.unicodeSkip;
}

void RtfInterpreter::AppendCharacter(char16_t character)
{
    const GroupState &state = Top();
    if (state.destination != Destination::Body || state.chr.hidden)
        return;
    m_sink.AppendText(QStringView(&character, 1), state.chr, state.para);
}

void RtfInterpreter::StartFont(int id)
{
    CommitFont();
    m_fontOpen = true;
    m_fontId = id;
    m_font = RtfFont();
    m_fontName.clear();
}

void RtfInterpreter::AppendFontName(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf(';');
        const QByteArrayView part = end < 0 ? bytes : bytes.first(end);
        if (m_fontOpen && m_fontName.size() + part.size() <= kMaxFontNameBytes)
            m_fontName.append(part);
        if (end < 0)
            return;
        CommitFont();
        bytes = bytes.sliced(end + 1);
    }
}

void RtfInterpreter::CommitFont()
{
    if (!m_fontOpen)
        return;
    m_fontOpen = false;
    QString name;
    RtfDecoder().Decode(m_fontName, m_font.codePage ? m_font.codePage : m_tables.codePage, name);
    m_font.family = name.trimmed();
    if (m_tables.fonts.size() < RtfTables::kMaxFonts || m_tables.fonts.contains(m_fontId))
        m_tables.fonts.insert(m_fontId, m_font);
}

void RtfInterpreter::AppendColourText(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (c == ';')
            CommitColour();
    }
}

void RtfInterpreter::CommitColour()
{
    if (m_tables.colours.size() < size_t(RtfTables::kMaxColours))
        m_tables.colours.push_back(m_colourGiven ? QColor(m_red, m_green, m_blue) : QColor());
    m_colourGiven = false;
    m_red = m_green = m_blue = 0;
}

void RtfInterpreter::AppendPictureHex(QByteArrayView bytes)
{
    if (m_picture.kind != Picture::Kind::Png && m_picture.kind != Picture::Kind::Jpeg)
        return;
    QByteArray &data = m_picture.data;
    const qsizetype start = data.size();
    data.resize(start + bytes.size() / 2 + 1);
    char *out = data.data() + start;
    int pending = m_picture.pendingNibble;
    for (char c : bytes) {
        const int nibble = HexValue(c);
        if (nibble < 0)
            continue;
        if (pending < 0) {
            pending = nibble;
        } else {
            *out++ = static_cast<char>(pending << 4 | nibble);
            pending = -1;
        }
    }
    m_picture.pendingNibble = pending;
    data.resize(out - data.constData());
}

void RtfInterpreter::FinishPicture()
{
    Picture picture = std::move(m_picture);
    m_picture = Picture();
    const GroupState &state = Top();
    if (picture.data.isEmpty() || state.destination != Destination::Body || state.chr.hidden)
        return;
    if (picture.kind != Picture::Kind::Png && picture.kind != Picture::Kind::Jpeg)
        return;
    QImage image;
    if (!image.loadFromData(picture.data, picture.kind == Picture::Kind::Png ? "PNG" : "JPEG")
        && !image.loadFromData(picture.data)) {
        return;
    }
    picture.data = QByteArray();
    // The intended size is in twips; the image's own pixels are the fallback.
    qreal width = picture.goalWidth > 0 ? TwipsToDocumentPixels(picture.goalWidth) : image.width();
    qreal height = picture.goalHeight > 0 ? TwipsToDocumentPixels(picture.goalHeight) : image.height();
    width = qBound<qreal>(1, width * picture.scaleX / 100.0, kMaxPicturePixels);
    height = qBound<qreal>(1, height * picture.scaleY / 100.0, kMaxPicturePixels);
    m_sink.InsertImage(image, QSizeF(width, height), state.para);
}
