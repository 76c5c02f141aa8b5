#include "notes/notecost.h"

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

// Paragraph breaks of RTF: what ends a block or a cell.
bool EndsParagraph(QByteArrayView word)
{
    return word == "par" || word == "cell" || word == "row" || word == "sect" || word == "page";
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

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

// Reads RTF just far enough to count what it will build: characters (every
// control word or symbol counted as one, an upper bound), paragraphs, cells
// and possible format changes. A picture's data is bytes, not characters.
class RtfShapeScanner
{
public:
    explicit RtfShapeScanner(QByteArrayView bytes)
        : m_bytes(bytes)
    {
        m_shape.bytes = bytes.size();
        m_shape.paragraphs = 1;
    }

    NoteShape Run()
    {
        const qsizetype size = m_bytes.size();
        while (m_at < size) {
            const char c = m_bytes[m_at++];
            if (c == '{') {
                ++m_depth;
            } else if (c == '}') {
                if (--m_depth < m_pictureDepth)
                    m_pictureDepth = kNoPicture;
            } else if (c == '\\') {
                Control();
            } else if (c != '\r' && c != '\n') {
                Character();
            }
        }
        EndParagraph();
        return m_shape;
    }

private:
    static constexpr int kNoPicture = -1;

    void Character()
    {
        if (m_pictureDepth != kNoPicture)
            return;
        if (m_fallback > 0) {
            --m_fallback; // what a \u character stands in for in older readers
            return;
        }
        ++m_shape.characters;
    }

    void Control()
    {
        if (m_at == m_bytes.size())
            return;
        if (!IsLetter(m_bytes[m_at])) {
            const char symbol = m_bytes[m_at++];
            // \'hh is one character; what follows a broken escape is text.
            for (int digits = 0;
                 symbol == '\'' && digits < 2 && m_at < m_bytes.size() && IsHexDigit(m_bytes[m_at]); ++digits)
                ++m_at;
            Character();
            return;
        }
        const qsizetype start = m_at;
        while (m_at < m_bytes.size() && IsLetter(m_bytes[m_at]))
            ++m_at;
        const QByteArrayView word = m_bytes.sliced(start, m_at - start);
        const qint64 value = Parameter();
        Word(word, value);
    }

    qint64 Parameter()
    {
        const qsizetype size = m_bytes.size();
        const bool negative = m_at < size && m_bytes[m_at] == '-';
        if (negative)
            ++m_at;
        qint64 value = 0;
        while (m_at < size && m_bytes[m_at] >= '0' && m_bytes[m_at] <= '9') {
            value = std::min<qint64>(value * 10 + (m_bytes[m_at] - '0'), m_bytes.size());
            ++m_at;
        }
        if (m_at < size && m_bytes[m_at] == ' ')
            ++m_at;
        return negative ? -value : value;
    }

    void Word(QByteArrayView word, qint64 value)
    {
        if (word == "bin") {
            m_at = std::min(m_at + std::max<qint64>(value, 0), m_bytes.size());
            return;
        }
        if (m_pictureDepth != kNoPicture)
            return;
        if (word == "pict") {
            m_pictureDepth = m_depth;
            return;
        }
        ++m_shape.formatChanges;
        Character();
        if (word == "u")
            m_fallback = 1;
        // The reader opens a new paragraph after every thousand \line.
        if (EndsParagraph(word) || (word == "line" && ++m_lineBreaks % 1000 == 0))
            EndParagraph();
        if (word == "cell")
            ++m_shape.cells;
    }

    void EndParagraph()
    {
        m_shape.longestParagraph = std::max(m_shape.longestParagraph, m_shape.characters - m_paragraphStart);
        m_paragraphStart = m_shape.characters;
        ++m_shape.paragraphs;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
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
    NoteShape shape = RtfShapeScanner(bytes).Run();
    --shape.paragraphs; // the end of the file closed the last one
    return shape;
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
    return shape.bytes * kPerByte + shape.characters * kPerCharacter + shape.paragraphs * kPerParagraph
        + shape.cells * kPerCell + shape.formatChanges * kPerFormatChange;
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
