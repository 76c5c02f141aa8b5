#pragma once

#include "notes/rtf/rtfdestination.h"

#include <QByteArray>

#include <functional>

class RtfDocumentSink;

// \pict: the picture's format and sizes, then its data in hex digits or as
// \bin bytes. PNG and JPEG pictures are shown where the group ends; others
// are skipped.
class RtfPictureReader : public RtfDestinationReader
{
public:
    // `beforeInsert` runs before a picture goes into the text.
    RtfPictureReader(RtfDocumentSink &sink, std::function<void(const RtfParaFormat &)> beforeInsert);

    void Open() override;
    bool Word(const RtfWordInfo &word, int value, bool hasValue) override;
    void Text(QByteArrayView bytes) override;
    // Picture data is plain hex digits; an escape in it is noise.
    void HexByte(char byte) override;
    void Binary(QByteArrayView bytes) override;
    void Close(const RtfGroupState &outer) override;

private:
    struct Picture
    {
        enum class Kind : quint8 { Unknown, Png, Jpeg, Unsupported };
        Kind kind = Kind::Unknown;
        int width = 0;
        int height = 0;
        int goalWidth = 0;
        int goalHeight = 0;
        int scaleX = 100;
        int scaleY = 100;
        int pendingNibble = -1;
        QByteArray data;

        bool Decodable() const { return kind == Kind::Png || kind == Kind::Jpeg; }
    };

    RtfDocumentSink &m_sink;
    std::function<void(const RtfParaFormat &)> m_beforeInsert;
    Picture m_picture;
};
