#pragma once

#include "notes/pictures/picturedecoder.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/reader/destinations/rtfshapeplacement.h"
#include "notes/rtf/reader/rtfdestination.h"

#include <QByteArray>
#include <QHash>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class RtfDocumentSink;

// What a \pict group holds: the picture's format and sizes, then its data in
// hex digits or as \bin bytes.
struct RtfPictureData
{
    std::optional<PictureType> type; // none for a format no decoder reads
    int goalWidth = 0; // twips
    int goalHeight = 0;
    int scaleX = 100; // per cent
    int scaleY = 100;
    // \piccrop*: what is cut off each side, in twips of the unscaled size.
    int cropLeft = 0;
    int cropTop = 0;
    int cropRight = 0;
    int cropBottom = 0;
    // The size the picture shows at whatever it says, in document pixels:
    // the shape's for a shape's picture, the preferred picture's for its copy.
    QSizeF givenSize;
    // \picw, \pich and, for a device-dependent bitmap, its layout.
    Bitmap::DeviceBitmap bitmap;
    bool hasData = false;
    int pendingNibble = -1;
    QByteArray data; // only for a type the decoder reads

    bool Decodable() const { return type && *type != PictureType::Emf; }
    bool Word(const RtfWordInfo &word, int value);
    void Text(QByteArrayView bytes);
    void Binary(QByteArrayView bytes);
};

// Puts pictures into the document at the size the file asks for, as images
// drawn at twice that size so they stay sharp on high-density screens.
//
// Of a preferred picture and the copy a writer stores beside it (\shppict and
// \nonshppict, a shape's picture and its result), one shows: the copy only
// where the preferred one cannot be decoded. A picture that cannot be decoded
// shows an empty frame of its size.
//
// Decoded images together stay within a budget (rtflimits.h).
class RtfPictures
{
public:
    static constexpr int kOversampling = 2;

    // `beforeInsert` runs before a picture goes into the text.
    RtfPictures(RtfDocumentSink &sink, std::function<void(const RtfParaFormat &)> beforeInsert);

    void Show(RtfPictureData &picture, RtfPictureRole role, const RtfParaFormat &para);
    // A shape's picture (pib) waits for the end of the shape's properties,
    // which say where it stands: ShapeEnded shows it.
    void ShowShapePicture(RtfPictureData &picture, const RtfParaFormat &para);
    void ShapeEnded(const std::optional<RtfFloat> &placement);
    // The shape just read floats: its result (\shprslt), the picture again
    // in paragraphs of its own for readers that know no shapes, is left out.
    bool ShapeFloats() const { return m_shapeFloats; }
    // The size of the shape whose picture comes next (\shpleft...\shpbottom).
    void SetShapeSize(QSizeF size) { m_shapeSize = size; }
    // Content other than a picture's copy follows: a preferred picture that
    // could not be decoded shows its frame now, and later copies show again.
    void ContentFollows();

    // The size a picture shows at, in document pixels, when it decodes to
    // `decoded` (or to nothing); empty when nothing gives a size.
    static QSizeF ShownSize(const RtfPictureData &picture, const QImage *decoded);

private:
    struct Frame
    {
        QSizeF size;
        RtfParaFormat para;
    };
    struct Held
    {
        QImage image;
        QSizeF size;
        RtfParaFormat para;
    };
    enum class Preferred : quint8 { None, Shown, Failed };

    std::optional<QImage> Decode(const RtfPictureData &picture);
    void Insert(const QImage &image, const QSizeF &size, const RtfParaFormat &para);
    void InsertFrame(const Frame &frame);
    bool Afford(const QImage &image);
    void SpentDecoding(qint64 nanoseconds);
    QImage Reduced(const QImage &image, const QSizeF &shown);

    RtfDocumentSink &m_sink;
    std::function<void(const RtfParaFormat &)> m_beforeInsert;
    Preferred m_preferred = Preferred::None;
    std::optional<Frame> m_pendingFrame; // of a preferred picture that failed
    bool m_inserting = false;
    qint64 m_imageBytes = 0;
    qint64 m_drawBudget = RtfLimit::kMaxDocumentDrawnPixels;
    qint64 m_decodeNanoseconds = 0;
    QHash<QSize, QImage> m_frames; // empty frames by size, each drawn once
    QSizeF m_shapeSize;
    bool m_holding = false; // a shape's picture is being read
    std::optional<Held> m_held; // the shape's picture, until the shape ends
    bool m_shapeFloats = false;
};

// \pict: reads a picture and hands it to the document's pictures where the
// group ends.
class RtfPictureReader : public RtfDestinationReader
{
public:
    explicit RtfPictureReader(RtfPictures &pictures);

    void Open() override;
    bool Word(const RtfWordInfo &word, int value, bool hasValue) override;
    void Text(QByteArrayView bytes) override;
    // Picture data is plain hex digits; an escape in it is noise.
    void HexByte(char byte) override;
    void Binary(QByteArrayView bytes) override;
    void Close(const RtfGroupState &outer) override;

private:
    RtfPictures &m_pictures;
    RtfPictureData m_picture;
};

// \nonshppict: a copy of the picture before it, read only for its \pict.
class RtfPictureCopyReader : public RtfDestinationReader
{
public:
    bool Admits(RtfDestination inner) const override { return inner == RtfDestination::Picture; }
};

// \shpinst: a shape's properties. Their values are not shown, except the
// picture of a picture shape (the pib property) and a text box's text
// (\shptxt), which show where the shape is anchored: floating beside the
// text where it wraps round the shape.
class RtfShapeReader : public RtfDestinationReader
{
public:
    explicit RtfShapeReader(RtfPictures &pictures);

    void Open() override;
    bool Word(const RtfWordInfo &word, int value, bool hasValue) override;
    void Text(QByteArrayView bytes) override;
    void GroupClosed() override;
    bool Admits(RtfDestination inner) const override;
    void Close(const RtfGroupState &outer) override;
    // Where the text box whose text begins floats, if it does.
    std::optional<RtfFloat> TextBoxFloat() const { return m_placement.Float(true); }

private:
    RtfPictures &m_pictures;
    RtfShapePlacement m_placement;
    QByteArray m_name; // of the property whose value follows
    QByteArray m_value; // the property's value, as far as it is of concern
    bool m_inName = false;
    bool m_inValue = false;
    bool m_picture = false; // the \pict just read is the shape's picture
};
