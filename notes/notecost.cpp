#include "notes/notecost.h"

#include "notes/rtf/document/rtfdocumentsink.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/reader/rtfcontrolwords.h"
#include "notes/rtf/reader/rtfdestination.h"
#include "notes/rtf/reader/rtftokenizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Measured with the notes benchmark: a laid-out character costs its text,
// the piece table's share, its glyph and its advance; an (empty) paragraph
// its block, its layout and its line; a table cell its frame share, its
// block and its place in the grid; a format run its fragment and format.
constexpr qint64 kPerByte = 2;
constexpr qint64 kPerCharacter = 24;
constexpr qint64 kPerParagraph = 560;
constexpr qint64 kPerCell = 800;
constexpr qint64 kPerFormatChange = 96;
// A picture decodes to 4 bytes a pixel; compressed photographs and drawings
// hold about ten pixels a byte. The pictures' budget bounds them together.
constexpr qint64 kPerPictureByte = 40;

qint64 AvailableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        for (QByteArray line = meminfo.readLine(); !line.isEmpty(); line = meminfo.readLine()) {
            if (line.startsWith("MemAvailable:"))
                return line.mid(13).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : kMemoryCap;
}

QString Megabytes(qint64 bytes)
{
    return QLocale::system().toString(double(bytes) / (1 << 20), 'f', bytes < (qint64(10) << 20) ? 1 : 0);
}

} // namespace

QString FileSizeText(qint64 bytes)
{
    if (bytes < (1 << 20))
        return QCoreApplication::translate("NoteFile", "%1 KB").arg((bytes + 1023) / 1024);
    return QCoreApplication::translate("NoteFile", "%1 MB").arg(Megabytes(bytes));
}

namespace {

// Reads RTF with the reader's own tokenizer and word table just far enough
// to count what it will build: characters (of text, every escape and
// control symbol counted as one, and the words that put characters in, a
// note's mark as its longest), paragraphs, cells and possible format changes
// (every word). A picture's data is bytes, not characters. A note's text is
// shown after the body, in paragraphs of its own: the paragraph its mark
// stands in goes on around it. A paragraph mark in a group the reader shows
// nothing of (a skipped destination, a table of fonts or styles) ends no
// paragraph.
class RtfShapeScanner
{
public:
    explicit RtfShapeScanner(QByteArrayView bytes)
        : m_tokens(bytes)
    {
        m_shape.bytes = bytes.size();
    }

    NoteShape Run()
    {
        for (RtfToken token = m_tokens.Next(); token.kind != RtfToken::Kind::End; token = m_tokens.Next())
            Take(token);
        EndParagraph(); // the end of the file closes the last one
        return m_shape;
    }

private:
    static constexpr int kNoPicture = -1;
    static constexpr int kNoGroup = std::numeric_limits<int>::max();

    void Take(const RtfToken &token)
    {
        const bool starred = m_starred;
        m_starred = false;
        switch (token.kind) {
        case RtfToken::Kind::GroupOpen:
            ++m_depth;
            m_outerLevels.push_back(m_level);
            break;
        case RtfToken::Kind::GroupClose:
            if (--m_depth < m_pictureDepth)
                m_pictureDepth = kNoPicture;
            if (m_depth < m_hiddenDepth)
                m_hiddenDepth = kNoGroup;
            if (m_noteDepth != kNoGroup && m_depth < m_noteDepth)
                LeaveNote();
            if (!m_outerLevels.empty()) {
                m_level = m_outerLevels.back();
                m_outerLevels.pop_back();
            }
            break;
        case RtfToken::Kind::ControlWord:
            Word(token, starred);
            break;
        case RtfToken::Kind::Text:
            if (m_pictureDepth != kNoPicture)
                m_shape.pictureBytes += token.bytes.size() / 2; // two hex digits a byte
            else
                Characters(token.bytes.size());
            break;
        case RtfToken::Kind::ControlSymbol:
            m_starred = token.symbol == '*';
            Character();
            break;
        case RtfToken::Kind::HexByte:
            Character();
            break;
        case RtfToken::Kind::Binary:
            if (m_pictureDepth != kNoPicture)
                m_shape.pictureBytes += token.bytes.size();
            break;
        case RtfToken::Kind::End:
            break;
        }
    }

    void Character() { Characters(1); }

    void Characters(qsizetype count)
    {
        if (m_pictureDepth != kNoPicture)
            return;
        // The first are what a \u character stands in for in older readers.
        const qsizetype fallback = std::min<qsizetype>(m_fallback, count);
        m_fallback -= int(fallback);
        m_shape.characters += count - fallback;
    }

    void Word(const RtfToken &token, bool starred)
    {
        if (m_pictureDepth != kNoPicture)
            return;
        const RtfWordInfo word = LookupControlWord(token.bytes);
        if (word.group == RtfWordGroup::Destination && word.As<RtfDestination>() == RtfDestination::Picture) {
            m_pictureDepth = m_depth;
            return;
        }
        if (word.group == RtfWordGroup::Destination || (starred && !IsDestination(word.group)))
            StartDestination(word);
        ++m_shape.formatChanges;
        Characters(CharactersOf(word));
        if (word.group == RtfWordGroup::Unicode)
            m_fallback = 1;
        TableLevelWord(word, token.parameter);
        switch (m_hiddenDepth == kNoGroup ? BreakOf(word) : RtfBreak::None) {
        case RtfBreak::Line:
            // The reader opens a new paragraph after so many line breaks.
            if (++m_lineBreaks % RtfLimit::kMaxLineBreaksPerParagraph == 0)
                EndParagraph();
            break;
        case RtfBreak::Cell:
            ++m_shape.cells;
            m_shape.cellLayouts += CellLayouts(word);
            EndParagraph();
            break;
        case RtfBreak::Paragraph:
        case RtfBreak::Row:
            EndParagraph();
            break;
        case RtfBreak::None:
            break;
        }
    }

    // What a word adds to the text: a character (\tab, \emdash, \u), a
    // note's mark, or nothing (formats, destinations, paragraph marks).
    static qsizetype CharactersOf(const RtfWordInfo &word)
    {
        constexpr qsizetype kLongestNoteMark = 9; // MMMCMXCIX
        switch (word.group) {
        case RtfWordGroup::Character:
        case RtfWordGroup::Unicode:
            return 1;
        case RtfWordGroup::NoteMark:
            return kLongestNoteMark;
        default:
            return 0;
        }
    }

    // The paragraph's table nesting level (\\itap), which groups keep as
    // they keep a paragraph's format.
    void TableLevelWord(const RtfWordInfo &word, int value)
    {
        if (word.group == RtfWordGroup::ParaReset) {
            m_level = 0;
        } else if (word.group == RtfWordGroup::Table) {
            if (word.As<RtfTableWord>() == RtfTableWord::InTable)
                m_level = std::max(m_level, 1);
            else if (word.As<RtfTableWord>() == RtfTableWord::Level)
                m_level = std::clamp(value, 0, RtfLimit::kMaxTableNesting);
        }
    }

    // Qt lays a nested table out again for each pass over the table around
    // it, about twice a level: a cell at nesting level n costs 2^(n-1).
    qint64 CellLayouts(const RtfWordInfo &word) const
    {
        if (word.As<RtfTableWord>() != RtfTableWord::NestedCell)
            return 1;
        return qint64(1) << (std::clamp(m_level, 2, RtfLimit::kMaxTableNesting) - 1);
    }

    // Where the reader reads a group's text: on with the text around it, in
    // a note of its own, or nowhere (a starred word it does not know, or a
    // destination other than a note's or a list label's).
    void StartDestination(const RtfWordInfo &word)
    {
        if (m_hiddenDepth != kNoGroup)
            return;
        const bool destination = word.group == RtfWordGroup::Destination;
        const RtfDestination where = destination ? word.As<RtfDestination>() : RtfDestination::Skip;
        if (where == RtfDestination::Note && m_noteDepth == kNoGroup) {
            ++m_shape.paragraphs;
            m_noteDepth = m_depth;
            m_bodyParagraphSoFar = m_shape.characters - m_paragraphStart;
            m_paragraphStart = m_shape.characters;
        } else if (where != RtfDestination::Body && where != RtfDestination::Note
                   && where != RtfDestination::ListText) {
            m_hiddenDepth = m_depth;
        }
    }

    // The note's last paragraph ends; the body's goes on.
    void LeaveNote()
    {
        m_shape.longestParagraph = std::max(m_shape.longestParagraph, m_shape.characters - m_paragraphStart);
        m_paragraphStart = m_shape.characters - m_bodyParagraphSoFar;
        m_noteDepth = kNoGroup;
    }

    void EndParagraph()
    {
        m_shape.longestParagraph = std::max(m_shape.longestParagraph, m_shape.characters - m_paragraphStart);
        m_paragraphStart = m_shape.characters;
        ++m_shape.paragraphs;
    }

    RtfTokenizer m_tokens;
    int m_depth = 0;
    int m_pictureDepth = kNoPicture;
    int m_hiddenDepth = kNoGroup; // the outermost group whose text shows nowhere
    int m_noteDepth = kNoGroup; // the outermost note's group
    qint64 m_bodyParagraphSoFar = 0; // characters of the body's paragraph before the note
    bool m_starred = false;
    int m_level = 0; // of table nesting, in the current group
    std::vector<int> m_outerLevels; // of the groups around it // the word that follows \* may name a
                                    // destination the reader skips
    int m_fallback = 0;
    qint64 m_lineBreaks = 0;
    qint64 m_paragraphStart = 0;
    NoteShape m_shape;
};

} // namespace

NoteShape ShapeOfRtf(QByteArrayView bytes)
{
    return RtfShapeScanner(bytes).Run();
}

NoteShape ShapeOfPlainText(QByteArrayView bytes)
{
    NoteShape shape;
    shape.bytes = bytes.size();
    shape.characters = bytes.size();
    shape.paragraphs = 1;
    qsizetype lineStart = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            continue; // the LF that follows ends the line
        ++shape.paragraphs;
        shape.longestParagraph = std::max<qint64>(shape.longestParagraph, i - lineStart);
        lineStart = i + 1;
    }
    shape.longestParagraph = std::max<qint64>(shape.longestParagraph, size - lineStart);
    return shape;
}

qint64 EstimatedMemory(const NoteShape &shape)
{
    const qint64 pictures = std::min(shape.pictureBytes * kPerPictureByte, RtfLimit::kMaxPictureBytes);
    return shape.bytes * kPerByte + shape.characters * kPerCharacter + shape.paragraphs * kPerParagraph
        + shape.cells * kPerCell + shape.formatChanges * kPerFormatChange + pictures;
}

qint64 MemoryBudget()
{
    return std::min(AvailableMemory() / 2, kMemoryCap);
}

QString WhyTooLarge(const NoteShape &shape, qint64 budget)
{
    const QString size
        = QCoreApplication::translate("NoteFile", "The file holds %1").arg(FileSizeText(shape.bytes));
    if (shape.paragraphs > kMostParagraphs) {
        return QCoreApplication::translate("NoteFile", "%1 in %2 paragraphs; the notes box takes at most %3.")
            .arg(size, QLocale::system().toString(shape.paragraphs),
                 QLocale::system().toString(kMostParagraphs));
    }
    if (shape.cells > kMostTableCells) {
        return QCoreApplication::translate("NoteFile",
                                           "%1 in %2 table cells; the notes box takes at most %3.")
            .arg(size, QLocale::system().toString(shape.cells), QLocale::system().toString(kMostTableCells));
    }
    if (shape.cellLayouts > kMostTableCells) {
        return QCoreApplication::translate("NoteFile",
                                           "%1 in %2 table cells, many of them in tables nested in others, "
                                           "which take as long to lay out as %3 cells; the notes box takes "
                                           "at most %4.")
            .arg(size, QLocale::system().toString(shape.cells), QLocale::system().toString(shape.cellLayouts),
                 QLocale::system().toString(kMostTableCells));
    }
    if (shape.longestParagraph > kLongestParagraph) {
        return QCoreApplication::translate(
                   "NoteFile", "%1 with a paragraph of %2 characters; the notes box takes at most %3.")
            .arg(size, QLocale::system().toString(shape.longestParagraph),
                 QLocale::system().toString(kLongestParagraph));
    }
    const qint64 needed = EstimatedMemory(shape);
    if (needed > budget) {
        return QCoreApplication::translate(
                   "NoteFile", "%1 and would need about %2 MB of memory as notes; %3 MB can be spared.")
            .arg(size, Megabytes(needed), Megabytes(budget));
    }
    return {};
}
