#pragma once

#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/rtfdestination.h"

class RtfDocumentSink;

// \colortbl: "\redN\greenN\blueN;" per colour; a ';' alone is the automatic colour.
class RtfColourTableReader : public RtfDestinationReader
{
public:
    RtfColourTableReader(RtfTables &tables, RtfDocumentSink &sink);

    void Open() override;
    bool Word(const RtfWordInfo &word, int value, bool hasValue) override;
    void Text(QByteArrayView bytes) override;
    void Close(const RtfGroupState &outer) override;

private:
    void Commit();
    void Reset();

    RtfTables &m_tables;
    RtfDocumentSink &m_sink;
    int m_components[3] = {0, 0, 0};
    bool m_given = false;
};
