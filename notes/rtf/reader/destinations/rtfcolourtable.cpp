#include "notes/rtf/reader/destinations/rtfcolourtable.h"

#include "notes/rtf/document/rtfdocumentsink.h"
#include "notes/rtf/document/rtflimits.h"

#include <algorithm>

RtfColourTableReader::RtfColourTableReader(RtfTables &tables, RtfDocumentSink &sink)
    : m_tables(tables)
    , m_sink(sink)
{ }

void RtfColourTableReader::Open()
{
    Reset();
}

bool RtfColourTableReader::Word(const RtfWordInfo &word, int value, bool hasValue)
{
    Q_UNUSED(hasValue);
    if (word.group != RtfWordGroup::ColourComponent)
        return false;
    m_components[word.value] = std::clamp(value, 0, 255);
    m_given = true;
    return true;
}

void RtfColourTableReader::Text(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (c == ';')
            Commit();
    }
}

void RtfColourTableReader::Close(const RtfGroupState &outer)
{
    Q_UNUSED(outer);
    m_sink.TablesChanged();
}

void RtfColourTableReader::Commit()
{
    if (m_tables.colours.size() < size_t(RtfLimit::kMaxColours))
        m_tables.colours.push_back(m_given ? QColor(m_components[0], m_components[1], m_components[2])
                                           : QColor());
    Reset();
}

void RtfColourTableReader::Reset()
{
    m_given = false;
    std::fill(std::begin(m_components), std::end(m_components), 0);
}
