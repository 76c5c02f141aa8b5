#pragma once

#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QImage>
#include <QSize>

#include "notes/pictures/bitmap.h"

#include <optional>

// The picture formats an RTF file stores in a \pict group.
enum class PictureType {
    Png, // \pngblip
    Jpeg, // \jpegblip
    Wmf, // \wmetafileN
    Emf, // \emfblip
    Dib, // \dibitmapN
    Wbitmap, // \wbitmapN
};

// What a picture needs besides its bytes.
struct PictureParams
{
    // A device-dependent bitmap's layout: \picw, \pich, \wbmbitspixel,
    // \wbmplanes and \wbmwidthbytes as the file gives them.
    Bitmap::DeviceBitmap bitmap;
    // For a metafile: the drawing work its document has left, in pixels
    // covered (see WmfPlayer); what it spends comes off. Null: only the
    // picture's own limit applies.
    qint64 *drawBudget = nullptr;
    // When a metafile stops drawing, whatever it has left to draw.
    QDeadlineTimer deadline {QDeadlineTimer::Forever};
    // Where given, a metafile adds the records it played: what its drawing
    // took, for a profile of the document.
    qint64 *records = nullptr;
};

// Decodes a picture's bytes. `pixelSize` is the size it will be shown at in
// device pixels (the shown size times the screen's pixel ratio): a metafile
// is drawn at that size so it stays sharp, or smaller with the same
// proportions when that exceeds the player's caps, so show the image scaled
// to its box. Bitmaps come at their own size. Nothing for bytes that are not
// a picture of the type, and for EMF, which is shown through the metafile
// copy writers store beside it.
std::optional<QImage> DecodePicture(QByteArrayView bytes, PictureType type, QSize pixelSize,
                                    const PictureParams &params = {});

// What a picture that cannot be shown shows instead: an empty frame of
// `size` pixels, its lines `lineWidth` pixels wide, transparent inside.
QImage EmptyFrame(QSize size, int lineWidth);
