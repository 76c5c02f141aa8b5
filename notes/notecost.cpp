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
// (every word). A picture's data is bytes, not characters.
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

    void Take(const RtfToken &token)
    {
        switch (token.kind) {
        case RtfToken::Kind::GroupOpen:
            ++m_depth;
            break;
        case RtfToken::Kind::GroupClose:
            if (--m_depth < m_pictureDepth)
                m_pictureDepth = kNoPicture;
            break;
        case RtfToken::Kind::ControlWord:
            Word(token);
            break;
        case RtfToken::Kind::Text:
            if (m_pictureDepth != kNoPicture)
                m_shape.pictureBytes += token.bytes.size() / 2; // two hex digits a byte
            else
                Characters(token.bytes.size());
            break;
        case RtfToken::Kind::ControlSymbol:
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

    void Word(const RtfToken &token)
    {
        if (m_pictureDepth != kNoPicture)
            return;
        const RtfWordInfo word = LookupControlWord(token.bytes);
        if (word.group == RtfWordGroup::Destination && word.As<RtfDestination>() == RtfDestination::Picture) {
            m_pictureDepth = m_depth;
            return;
        }
        // A note's text is shown after the body, in a paragraph of its own.
        if (word.group == RtfWordGroup::Destination && word.As<RtfDestination>() == RtfDestination::Note)
            ++m_shape.paragraphs;
        ++m_shape.formatChanges;
        Characters(CharactersOf(word));
        if (word.group == RtfWordGroup::Unicode)
            m_fallback = 1;
        switch (BreakOf(word)) {
        case RtfBreak::Line:
            // The reader opens a new paragraph after so many line breaks.
            if (++m_lineBreaks % RtfLimit::kMaxLineBreaksPerParagraph == 0)
                EndParagraph();
            break;
        case RtfBreak::Cell:
            ++m_shape.cells;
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

    void EndParagraph()
    {
        m_shape.longestParagraph = std::max(m_shape.longestParagraph, m_shape.characters - m_paragraphStart);
        m_paragraphStart = m_shape.characters;
        ++m_shape.paragraphs;
    }

    RtfTokenizer m_tokens;
    int m_depth = 0;
    int m_pictureDepth = kNoPicture;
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
