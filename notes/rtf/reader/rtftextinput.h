#pragma once

#include "notes/encoding/symbolfont.h"
#include "notes/rtf/document/rtfdocumentsink.h"
#include "notes/rtf/document/rtfformat.h"
#include "notes/rtf/reader/destinations/rtffield.h"
#include "notes/rtf/reader/rtfdestinationreaders.h"
#include "notes/rtf/reader/rtfgroupstate.h"
#include "notes/rtf/reader/rtfheldcontent.h"

#include <QByteArrayView>

// The text of a group, in its font: to the destination's reader, or
// decoded to the body's text, with what was held coming before it.
class RtfTextInput
{
public:
    struct Parts
    {
        RtfDocumentSink &sink;
        const RtfGroupStack &groups;
        const RtfTables &tables;
        const RtfDestinationReaders &readers;
        RtfHeldContent &held;
        quint64 &shown; // pieces of content handed to the sink so far
    };
    explicit RtfTextInput(const Parts &parts);

    // Literal bytes, also those of \{ \} \\.
    void Text(QByteArrayView bytes);
    void HexByte(char byte);
    // \uN. True when the characters that stand in for it are to be dropped.
    bool Unicode(int value);
    void Character(char32_t character);
    void SymbolField(const RtfSymbolField &field);

private:
    void AppendSymbols(QByteArrayView codes, SymbolFont font);

    Parts m_parts;
};
