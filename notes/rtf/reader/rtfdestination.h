#pragma once

#include "notes/rtf/reader/rtfcontrolwords.h"
#include "notes/rtf/reader/rtfgroupstate.h"

#include <QByteArrayView>

// Reads the groups of one kind of destination (the font table, a picture).
// The interpreter hands it what the destination's groups hold; what a reader
// leaves alone (a word it returns false for) is handled as anywhere else, on
// the group state. To add a destination: a value in RtfDestination, its word
// in the control word table, a reader, and the reader's line in the
// interpreter's constructor.
class RtfDestinationReader
{
public:
    RtfDestinationReader() = default;
    virtual ~RtfDestinationReader() = default;
    Q_DISABLE_COPY_MOVE(RtfDestinationReader)

    // A group became this destination.
    virtual void Open() { }
    // A control word in the destination; true when the reader took it.
    virtual bool Word(const RtfWordInfo &word, int value, bool hasValue)
    {
        Q_UNUSED(word);
        Q_UNUSED(value);
        Q_UNUSED(hasValue);
        return false;
    }
    // Literal bytes, also those of \'hh and of \{ \} \\.
    virtual void Text(QByteArrayView bytes) { Q_UNUSED(bytes); }
    // Whether the destination's text is shown, as the body's is (a list
    // label): then it comes decoded, in its group's font, through ShowBytes
    // and ShowText instead of Text, and the destination is part of the text
    // around it for fields, notes and table marks.
    virtual bool ShowsText() const { return false; }
    virtual void ShowBytes(QByteArrayView bytes, int codePage, const RtfCharFormat &chr)
    {
        Q_UNUSED(bytes);
        Q_UNUSED(codePage);
        Q_UNUSED(chr);
    }
    virtual void ShowText(QStringView text, const RtfCharFormat &chr)
    {
        Q_UNUSED(text);
        Q_UNUSED(chr);
    }
    // One \'hh byte.
    virtual void HexByte(char byte) { Text(QByteArrayView(&byte, 1)); }
    // The payload of \binN.
    virtual void Binary(QByteArrayView bytes) { Q_UNUSED(bytes); }
    // A \uN character. Returns whether the characters standing in for it are
    // to be dropped, as in text, or read as this destination's own.
    virtual bool Unicode(char16_t character)
    {
        Q_UNUSED(character);
        return true;
    }
    // A group inside the destination began, or ended.
    virtual void GroupOpened() { }
    virtual void GroupClosed() { }
    // The destination's own group ended; `outer` is the state of the group
    // that held it.
    virtual void Close(const RtfGroupState &outer) { Q_UNUSED(outer); }
    // Whether a group inside this destination may become `inner` (a picture
    // in a shape) rather than be skipped.
    virtual bool Admits(RtfDestination inner) const
    {
        Q_UNUSED(inner);
        return false;
    }
};
