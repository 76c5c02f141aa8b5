// The player's object records: creating objects into the table, selecting
// them into the drawing state, deleting them.
#include "notes/pictures/bitmap.h"
#include "notes/pictures/wmfplayer.h"
#include "notes/pictures/wmfrecords.h"

void WmfPlayer::PlayCreateObject(quint16 function, WmfParams &params)
{
    if (m_objects.IsFull())
        return; // it would be dropped: not worth reading
    WmfObject object;
    object.kind = WmfObject::Kind::Other;
    switch (function) {
    case WmfRecord::CreatePenIndirect:
        object.kind = WmfObject::Kind::Pen;
        object.pen = ReadWmfPen(params);
        break;
    case WmfRecord::CreateBrushIndirect:
        object.kind = WmfObject::Kind::Brush;
        object.brush = ReadWmfBrush(params);
        break;
    case WmfRecord::DibCreatePatternBrush:
        object.kind = WmfObject::Kind::Brush;
        object.brush = ReadPatternBrush(params);
        break;
    case WmfRecord::CreatePatternBrush:
        object.kind = WmfObject::Kind::Brush;
        object.brush = QBrush(Qt::gray);
        break;
    case WmfRecord::CreateFontIndirect:
        object.kind = WmfObject::Kind::Font;
        object.font = ReadFont(params);
        break;
    case WmfRecord::CreateRegion:
        object.kind = WmfObject::Kind::Region;
        object.region = ReadWmfRegion(params);
        break;
    default: // a palette: it takes a slot and shows nothing
        break;
    }
    m_objects.Add(std::move(object));
}

void WmfPlayer::SelectObject(int index)
{
    const WmfObject *object = m_objects.At(index);
    if (!object)
        return;
    switch (object->kind) {
    case WmfObject::Kind::Pen:
        m_state.pen = object->pen;
        break;
    case WmfObject::Kind::Brush:
        m_state.brush = object->brush;
        break;
    case WmfObject::Kind::Font:
        m_state.font = object->font;
        break;
    case WmfObject::Kind::Region:
        m_drawing.SelectClip(object);
        break;
    default:
        break;
    }
}

void WmfPlayer::DeleteObject(int index)
{
    m_objects.Delete(index);
}

// A pattern brush carries its bitmap: a DIB, or for the old pattern style a
// device bitmap. One that cannot be read paints grey, the usual dither's tone.
QBrush WmfPlayer::ReadPatternBrush(WmfParams &params)
{
    const int style = params.U16();
    const int colourUsage = params.U16();
    std::optional<QImage> image;
    if (style == 3) {
        const auto format = Bitmap::DeviceBitmapLayout(params.Bytes(Bitmap::kDeviceBitmapHeaderSize));
        params.Skip(4); // where the bits were in memory
        image = Bitmap::DecodeDeviceBitmap(params.Rest(), format);
    } else if (m_surface.SpendDecoding(Bitmap::DibSize(params.Rest(), colourUsage == 1))) {
        image = Bitmap::DecodeDib(params.Rest(), colourUsage == 1);
    }
    if (!image || (style == 3 && !m_surface.SpendDecoding(image->size())) || image->width() > 256
        || image->height() > 256)
        return QBrush(Qt::gray);
    return QBrush(*image);
}
