#include "notes/rtf/reader/destinations/rtfpicture.h"

#include "notes/rtf/document/rtfdocumentsink.h"
#include "notes/rtf/document/rtflimits.h"
#include "notes/rtf/document/rtfreadprofile.h"
#include "notes/rtf/reader/rtftokenizer.h"

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

constexpr QSize kSmallestFrame(16, 16);
constexpr qreal kHimetricPerInch = 2540;
constexpr qreal kDocumentPixelsPerInch = 96;

bool IsMetafile(const std::optional<PictureType> &type)
{
    return type == PictureType::Wmf || type == PictureType::Emf;
}

// One side of the shown size before scaling: the goal in twips, else the
// decoded bitmap's pixels, else \picw or \pich (hundredths of a millimetre
// for a metafile, pixels for a bitmap), else the drawn metafile's pixels.
qreal NaturalSide(const RtfPictureData &picture, int goal, int stated, int decoded)
{
    if (goal > 0)
        return TwipsToDocumentPixels(goal);
    const bool metafile = IsMetafile(picture.type);
    if (decoded > 0 && !metafile)
        return decoded;
    if (stated > 0)
        return metafile ? stated * kDocumentPixelsPerInch / kHimetricPerInch : stated;
    return decoded;
}

QSizeF NaturalSize(const RtfPictureData &picture, const QImage *decoded)
{
    const qreal width
        = NaturalSide(picture, picture.goalWidth, picture.bitmap.width, decoded ? decoded->width() : 0);
    const qreal height
        = NaturalSide(picture, picture.goalHeight, picture.bitmap.height, decoded ? decoded->height() : 0);
    return width > 0 && height > 0 ? QSizeF(width, height) : QSizeF();
}

// What \piccrop* cuts off a picture of size `natural`, in document pixels;
// crops that would leave nothing are not taken.
QMarginsF CropMargins(const RtfPictureData &picture, QSizeF natural)
{
    const QMarginsF crop(TwipsToDocumentPixels(picture.cropLeft), TwipsToDocumentPixels(picture.cropTop),
                         TwipsToDocumentPixels(picture.cropRight), TwipsToDocumentPixels(picture.cropBottom));
    if (crop.left() + crop.right() >= natural.width() || crop.top() + crop.bottom() >= natural.height())
        return {};
    return crop;
}

// The part of a decoded image its crops leave, by their share of the picture.
QImage Cropped(const QImage &image, const RtfPictureData &picture)
{
    const QSizeF natural = NaturalSize(picture, &image);
    const QMarginsF crop = natural.isEmpty() ? QMarginsF() : CropMargins(picture, natural);
    if (crop.isNull())
        return image;
    const qreal sx = image.width() / natural.width();
    const qreal sy = image.height() / natural.height();
    const QRect kept = QRectF(QPointF(crop.left() * sx, crop.top() * sy),
                              QPointF(image.width() - crop.right() * sx, image.height() - crop.bottom() * sy))
                           .toAlignedRect()
                           .intersected(image.rect());
    return kept.isEmpty() ? image : image.copy(kept);
}

} // namespace

bool RtfPictureData::Word(const RtfWordInfo &word, int value)
{
    const int length = std::clamp(value, 0, 1 << 24);
    const int scale = std::clamp(value, 1, 10000);
    const int bits = std::clamp(value, 0, 64);
    switch (word.group) {
    case RtfWordGroup::PictureFormat:
        type = word.value == kUnreadablePicture ? std::nullopt
                                                : std::optional<PictureType>(word.As<PictureType>());
        if (!Decodable())
            data.clear();
        return true;
    case RtfWordGroup::PictureSize:
        switch (word.As<RtfPictureSize>()) {
        case RtfPictureSize::Width:
            bitmap.width = length;
            break;
        case RtfPictureSize::Height:
            bitmap.height = length;
            break;
        case RtfPictureSize::GoalWidth:
            goalWidth = length;
            break;
        case RtfPictureSize::GoalHeight:
            goalHeight = length;
            break;
        case RtfPictureSize::ScaleX:
            scaleX = scale;
            break;
        case RtfPictureSize::ScaleY:
            scaleY = scale;
            break;
        case RtfPictureSize::BitsPerPixel:
            bitmap.bitsPerPixel = bits;
            break;
        case RtfPictureSize::Planes:
            bitmap.planes = bits;
            break;
        case RtfPictureSize::WidthBytes:
            bitmap.widthBytes = length;
            break;
        case RtfPictureSize::CropLeft:
            cropLeft = length;
            break;
        case RtfPictureSize::CropTop:
            cropTop = length;
            break;
        case RtfPictureSize::CropRight:
            cropRight = length;
            break;
        case RtfPictureSize::CropBottom:
            cropBottom = length;
            break;
        }
        return true;
    default:
        return false;
    }
}

void RtfPictureData::Text(QByteArrayView bytes)
{
    if (!Decodable()) {
        // Only whether there is a picture matters: its size still shows.
        hasData = hasData || std::any_of(bytes.begin(), bytes.end(), [](char c) { return HexValue(c) >= 0; });
        return;
    }
    const qsizetype start = data.size();
    data.resize(start + bytes.size() / 2 + 1);
    char *out = data.data() + start;
    int pending = pendingNibble;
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
    pendingNibble = pending;
    data.resize(out - data.constData());
    hasData = hasData || !data.isEmpty();
}

void RtfPictureData::Binary(QByteArrayView bytes)
{
    if (pendingNibble >= 0 || bytes.isEmpty())
        return;
    hasData = true;
    if (Decodable())
        data.append(bytes);
}

RtfPictures::RtfPictures(RtfDocumentSink &sink, std::function<void(const RtfParaFormat &)> beforeInsert)
    : m_sink(sink)
    , m_beforeInsert(std::move(beforeInsert))
{ }

void RtfPictures::Show(RtfPictureData &picture, RtfPictureRole role, const RtfParaFormat &para)
{
    const bool copy = role == RtfPictureRole::Alternative && m_preferred != Preferred::None;
    if (copy && m_preferred == Preferred::Shown)
        return;
    if (!copy)
        ContentFollows();
    // A copy stands in for the preferred picture at its size: writers scale
    // the preferred one and store the copy unscaled.
    if (role != RtfPictureRole::Alternative)
        picture.givenSize = std::exchange(m_shapeSize, QSizeF());
    else if (copy && m_pendingFrame)
        picture.givenSize = m_pendingFrame->size;
    std::optional<QImage> image = picture.hasData ? Decode(picture) : std::nullopt;
    picture.data = QByteArray();
    const QSizeF size = ShownSize(picture, image ? &*image : nullptr);
    if (image)
        image = Reduced(Cropped(*image, picture), size);
    if (copy) {
        // Where the copy fails too, the preferred picture's frame shows.
        std::optional<Frame> frame = std::exchange(m_pendingFrame, std::nullopt);
        if (!image && !frame && picture.hasData && !size.isEmpty())
            frame = Frame {size, para};
        m_preferred = Preferred::Shown;
        if (image)
            Insert(*image, size, para);
        else if (frame)
            InsertFrame(*frame);
        return;
    }
    if (role == RtfPictureRole::Preferred)
        m_preferred = image ? Preferred::Shown : Preferred::Failed;
    if (size.isEmpty())
        return;
    if (image)
        Insert(*image, size, para);
    else if (role == RtfPictureRole::Preferred && picture.hasData)
        m_pendingFrame = Frame {size, para};
    else if (picture.hasData)
        InsertFrame(Frame {size, para});
}

void RtfPictures::ShowShapePicture(RtfPictureData &picture, const RtfParaFormat &para)
{
    m_holding = true;
    Show(picture, RtfPictureRole::Preferred, para);
    m_holding = false;
}

void RtfPictures::ShapeEnded(const std::optional<RtfFloat> &placement)
{
    m_shapeFloats = false;
    if (!m_held)
        return;
    const Held held = *std::exchange(m_held, std::nullopt);
    m_inserting = true;
    m_beforeInsert(held.para);
    m_inserting = false;
    m_shapeFloats = m_sink.InsertImage(held.image, held.size, held.para, placement ? &*placement : nullptr);
}

void RtfPictures::ContentFollows()
{
    if (m_inserting)
        return; // a picture's own insertion
    ShapeEnded(std::nullopt); // content inside the shape: its picture shows where it stands
    m_preferred = Preferred::None;
    if (m_pendingFrame)
        InsertFrame(*std::exchange(m_pendingFrame, std::nullopt));
}

QSizeF RtfPictures::ShownSize(const RtfPictureData &picture, const QImage *decoded)
{
    if (!picture.givenSize.isEmpty())
        return picture.givenSize.boundedTo(QSizeF(RtfLimit::kMaxPictureSide, RtfLimit::kMaxPictureSide));
    const QSizeF natural = NaturalSize(picture, decoded);
    if (natural.isEmpty())
        return {};
    const QSizeF shown = natural.shrunkBy(CropMargins(picture, natural));
    return {std::clamp<qreal>(shown.width() * picture.scaleX / 100.0, 1, RtfLimit::kMaxPictureSide),
            std::clamp<qreal>(shown.height() * picture.scaleY / 100.0, 1, RtfLimit::kMaxPictureSide)};
}

std::optional<QImage> RtfPictures::Decode(const RtfPictureData &picture)
{
    if (!picture.Decodable() || picture.data.isEmpty())
        return std::nullopt;
    QSize pixelSize;
    if (picture.type == PictureType::Wmf) {
        const QSizeF shown = ShownSize(picture, nullptr);
        if (!shown.isEmpty()) {
            // Once half the budget is spent, metafiles are drawn at their
            // shown size, so that a file of many charts shows them all;
            // near the end of the budget they are drawn coarser still.
            QSizeF wanted = m_imageBytes < RtfLimit::kMaxPictureBytes / 2 ? shown * kOversampling : shown;
            const qreal affordable = qreal(RtfLimit::kMaxPictureBytes - m_imageBytes) / 4;
            const qreal area = wanted.width() * wanted.height();
            if (area > affordable)
                wanted *= std::sqrt(std::max<qreal>(affordable, 0) / area);
            pixelSize = wanted.toSize();
            if (pixelSize.isEmpty())
                return std::nullopt;
        }
    }
    if (m_decodeNanoseconds > RtfLimit::kMaxPictureDecodeNanoseconds)
        return std::nullopt;
    PictureParams params;
    params.bitmap = picture.bitmap;
    params.drawBudget = &m_drawBudget;
    params.deadline = QDeadlineTimer(
        std::chrono::nanoseconds(RtfLimit::kMaxPictureDecodeNanoseconds - m_decodeNanoseconds));
    RtfReadProfile *profile = m_sink.Profile();
    params.records = profile ? &profile->metafileRecords : nullptr;
    QElapsedTimer decoding;
    decoding.start();
    std::optional<QImage> image = DecodePicture(picture.data, *picture.type, pixelSize, params);
    SpentDecoding(decoding.nsecsElapsed());
    if (!image || image->isNull() || !Afford(*image))
        return std::nullopt;
    return image;
}

bool RtfPictures::Afford(const QImage &image)
{
    if (image.sizeInBytes() > RtfLimit::kMaxPictureBytes - m_imageBytes)
        return false;
    m_imageBytes += image.sizeInBytes();
    return true;
}

// A bitmap far larger than it is shown is kept at the size shown (times the
// oversampling), averaged down: Qt draws a picture by sampling its pixels,
// which loses thin lines of a photo or a scan shown small.
QImage RtfPictures::Reduced(const QImage &image, const QSizeF &shown)
{
    const QSize wanted = (shown * kOversampling).toSize().expandedTo(QSize(1, 1));
    if (image.width() <= wanted.width() && image.height() <= wanted.height())
        return image;
    QElapsedTimer scaling;
    scaling.start();
    QImage reduced
        = image.scaled(wanted.boundedTo(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    SpentDecoding(scaling.nsecsElapsed());
    return reduced;
}

void RtfPictures::SpentDecoding(qint64 nanoseconds)
{
    m_decodeNanoseconds += nanoseconds;
    if (RtfReadProfile *profile = m_sink.Profile())
        profile->pictureNanoseconds += nanoseconds;
}

void RtfPictures::Insert(const QImage &image, const QSizeF &size, const RtfParaFormat &para)
{
    if (m_holding) {
        m_held = Held {image, size, para};
        return;
    }
    m_inserting = true;
    m_beforeInsert(para);
    m_inserting = false;
    m_sink.InsertImage(image, size, para);
}

// Frames of one size share one image; past the budget all share a small one.
void RtfPictures::InsertFrame(const Frame &frame)
{
    QSize pixels = (frame.size * kOversampling).toSize().expandedTo(QSize(1, 1));
    auto found = m_frames.constFind(pixels);
    if (found == m_frames.constEnd()) {
        const qint64 bytes = qint64(pixels.width()) * pixels.height() * 4;
        QImage image = bytes <= RtfLimit::kMaxPictureBytes - m_imageBytes
            ? EmptyFrame(pixels, RtfPictures::kOversampling)
            : QImage();
        if (image.isNull() || !Afford(image)) {
            pixels = kSmallestFrame;
            found = m_frames.constFind(pixels);
            image = found == m_frames.constEnd() ? EmptyFrame(pixels, RtfPictures::kOversampling) : *found;
        }
        found = m_frames.insert(pixels, image);
    }
    Insert(*found, frame.size, frame.para);
}

RtfPictureReader::RtfPictureReader(RtfPictures &pictures)
    : m_pictures(pictures)
{ }

void RtfPictureReader::Open()
{
    m_picture = RtfPictureData();
}

bool RtfPictureReader::Word(const RtfWordInfo &word, int value, bool hasValue)
{
    Q_UNUSED(hasValue);
    return m_picture.Word(word, value);
}

void RtfPictureReader::Text(QByteArrayView bytes)
{
    m_picture.Text(bytes);
}

void RtfPictureReader::HexByte(char byte)
{
    Q_UNUSED(byte);
}

void RtfPictureReader::Binary(QByteArrayView bytes)
{
    m_picture.Binary(bytes);
}

void RtfPictureReader::Close(const RtfGroupState &outer)
{
    RtfPictureData picture = std::exchange(m_picture, RtfPictureData());
    if (outer.chr.hidden)
        return;
    switch (outer.reading.destination) {
    case RtfDestination::Body:
        m_pictures.Show(picture, outer.reading.pictureRole, outer.para);
        break;
    case RtfDestination::PictureCopy:
        m_pictures.Show(picture, RtfPictureRole::Alternative, outer.para);
        break;
    case RtfDestination::ShapeInstruction:
        m_pictures.ShowShapePicture(picture, outer.para);
        break;
    default:
        break;
    }
}

RtfShapeReader::RtfShapeReader(RtfPictures &pictures)
    : m_pictures(pictures)
{ }

void RtfShapeReader::Open()
{
    m_placement = RtfShapePlacement();
    m_name.clear();
    m_value.clear();
    m_inName = false;
    m_inValue = false;
    m_picture = false;
}

// Every word of a shape's properties stays inside them, except the \pict of
// a pib value and the \shptxt that starts a text box's text.
bool RtfShapeReader::Word(const RtfWordInfo &word, int value, bool hasValue)
{
    Q_UNUSED(hasValue);
    if (word.group == RtfWordGroup::Destination && word.As<RtfDestination>() == RtfDestination::ShapeText)
        return false;
    if (word.group == RtfWordGroup::Destination && word.As<RtfDestination>() == RtfDestination::Picture) {
        m_picture = m_name.trimmed() == "pib";
        m_name.clear();
        if (m_picture) {
            const int width = m_placement.edges[2] - m_placement.edges[0];
            const int height = m_placement.edges[3] - m_placement.edges[1];
            m_pictures.SetShapeSize(width > 0 && height > 0
                                        ? QSizeF(TwipsToDocumentPixels(width), TwipsToDocumentPixels(height))
                                        : QSizeF());
        }
        return false;
    }
    if (word.group == RtfWordGroup::ShapeProperty && word.value >= int(RtfShapeWord::Left)) {
        m_placement.edges[word.value - int(RtfShapeWord::Left)]
            = std::clamp(value, -RtfLimit::kMaxIndentTwips, RtfLimit::kMaxIndentTwips);
        return true;
    }
    if (word.group == RtfWordGroup::ShapeProperty) {
        const auto kind = word.As<RtfShapeWord>();
        if (kind == RtfShapeWord::Wrap)
            m_placement.wrap = value;
        else if (kind == RtfShapeWord::WrapSide)
            m_placement.wrapSide = value;
        m_inName = kind == RtfShapeWord::Name;
        m_inValue = kind == RtfShapeWord::Value;
        m_value.clear();
        if (m_inName || kind == RtfShapeWord::Property)
            m_name.clear();
    }
    return true;
}

void RtfShapeReader::Text(QByteArrayView bytes)
{
    constexpr qsizetype kLongest = 64; // of a name, and of a value read
    QByteArray &text = m_inName ? m_name : m_value;
    if ((m_inName || m_inValue) && text.size() < kLongest)
        text.append(bytes.first(std::min(bytes.size(), kLongest - text.size())));
}

void RtfShapeReader::GroupClosed()
{
    if (m_inValue)
        m_placement.Property(m_name.trimmed(), m_value.trimmed());
    m_inName = false;
    m_inValue = false;
}

void RtfShapeReader::Close(const RtfGroupState &outer)
{
    Q_UNUSED(outer);
    m_pictures.ShapeEnded(m_placement.Float(false));
}

bool RtfShapeReader::Admits(RtfDestination inner) const
{
    return (inner == RtfDestination::Picture && m_picture) || inner == RtfDestination::ShapeText;
}
