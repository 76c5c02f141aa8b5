#include "notes/rtf/rtfpicture.h"

#include "notes/rtf/rtfdocumentsink.h"
#include "notes/rtf/rtftokenizer.h"

#include <QImage>
#include <QSizeF>

#include <algorithm>

namespace {

constexpr int kMaxPicturePixels = 20000;

} // namespace

RtfPictureReader::RtfPictureReader(RtfDocumentSink &sink,
                                   std::function<void(const RtfParaFormat &)> beforeInsert)
    : m_sink(sink)
    , m_beforeInsert(std::move(beforeInsert))
{ }

void RtfPictureReader::Open()
{
    m_picture = Picture();
}

bool RtfPictureReader::Word(const RtfWordInfo &word, int value, bool hasValue)
{
    Q_UNUSED(hasValue);
    const int length = std::clamp(value, 0, 1 << 24);
    const int scale = std::clamp(value, 1, 10000);
    switch (word.group) {
    case RtfWordGroup::PictureFormat:
        switch (word.As<RtfPictureFormat>()) {
        case RtfPictureFormat::Png:
            m_picture.kind = Picture::Kind::Png;
            break;
        case RtfPictureFormat::Jpeg:
            m_picture.kind = Picture::Kind::Jpeg;
            break;
        case RtfPictureFormat::Unsupported:
            m_picture.kind = Picture::Kind::Unsupported;
            m_picture.data.clear();
            break;
        }
        return true;
    case RtfWordGroup::PictureSize:
        switch (word.As<RtfPictureSize>()) {
        case RtfPictureSize::Width:
            m_picture.width = length;
            break;
        case RtfPictureSize::Height:
            m_picture.height = length;
            break;
        case RtfPictureSize::GoalWidth:
            m_picture.goalWidth = length;
            break;
        case RtfPictureSize::GoalHeight:
            m_picture.goalHeight = length;
            break;
        case RtfPictureSize::ScaleX:
            m_picture.scaleX = scale;
            break;
        case RtfPictureSize::ScaleY:
            m_picture.scaleY = scale;
            break;
        }
        return true;
    default:
        return false;
    }
}

void RtfPictureReader::Text(QByteArrayView bytes)
{
    if (!m_picture.Decodable())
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

void RtfPictureReader::HexByte(char byte)
{
    Q_UNUSED(byte);
}

void RtfPictureReader::Binary(QByteArrayView bytes)
{
    if (m_picture.pendingNibble < 0 && m_picture.Decodable())
        m_picture.data.append(bytes);
}

void RtfPictureReader::Close(const RtfGroupState &outer)
{
    Picture picture = std::move(m_picture);
    m_picture = Picture();
    if (picture.data.isEmpty() || outer.reading.destination != RtfDestination::Body || outer.chr.hidden)
        return;
    if (!picture.Decodable())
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
    m_beforeInsert(outer.para);
    m_sink.InsertImage(image, QSizeF(width, height), outer.para);
}
