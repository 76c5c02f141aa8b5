#pragma once

#include "notes/encoding/codepage.h"
#include "notes/encoding/symbolfont.h"
#include "notes/pictures/wmfdrawingstate.h"
#include "notes/pictures/wmfobjecttable.h"
#include "notes/pictures/wmfsurface.h"

#include <QBrush>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QTransform>

#include <optional>
#include <vector>

class WmfParams;

// Plays a Windows metafile onto an image of a given size with QPainter: the
// picture's frame (its placeable header's box, or else the window its records
// set up before they draw) fills the image.
//
// It holds the object table, the drawing state and the surface it draws on
// (files of their own) and plays the records with them: shapes (wmfdraw), bitmaps (wmfbitmaps), text
// (wmftext) and objects (wmfobjects). Hostile files are bounded
// (picturelimits.h): records, objects and saved states are capped, and
// drawing stops once it has covered a multiple of the image's area.
class WmfPlayer
{
public:
    // An image of `pixelSize` (reduced to fit the caps; a null size takes the
    // frame's proportions), or nothing when the bytes are not a metafile.
    // With `budget`, drawing stops where the budget it shares with other
    // pictures runs out, what was drawn is taken from it, and nothing is
    // drawn once it is spent. Drawing stops at `deadline` too. The records
    // played are added to `records`, where given.
    static std::optional<QImage> Play(QByteArrayView bytes, QSize pixelSize, qint64 *budget = nullptr,
                                      QDeadlineTimer deadline = QDeadlineTimer::Forever,
                                      qint64 *records = nullptr);

private:
    WmfPlayer(QImage &image, const WmfFrame &frame);

    static std::optional<WmfFrame> FindFrame(QByteArrayView records, std::optional<QRectF> placeable);
    int PlayRecords(QByteArrayView records, QDeadlineTimer deadline);
    void Dispatch(quint16 function, WmfParams &params);
    // A record the player knows: whether it draws, and what plays it.
    struct RecordType
    {
        quint16 function;
        bool draws;
        void (*play)(WmfPlayer &player, quint16 function, WmfParams &params);
    };
    static const RecordType *RecordTypeOf(quint16 function);
    // The records whose playing takes more than a line in the table.
    void SetColour(quint16 function, WmfParams &params);
    void PlaySetMapping(quint16 function, WmfParams &params);
    void PlayClipRect(quint16 function, WmfParams &params);
    void PlayOffsetClip(quint16 function, WmfParams &params);
    void PlayCreateObject(quint16 function, WmfParams &params);
    void PlayLineTo(quint16 function, WmfParams &params);
    void PlayRectangle(quint16 function, WmfParams &params);
    void PlayRoundRect(quint16 function, WmfParams &params);
    void PlayFillRegion(quint16 function, WmfParams &params);
    void PlayFrameRegion(quint16 function, WmfParams &params);

    // Objects: those whose reading draws or looks fonts up.
    void SelectObject(int index);
    void DeleteObject(int index);
    QBrush ReadPatternBrush(WmfParams &params);
    WmfFont ReadFont(WmfParams &params);

    // Drawing, through the surface.
    void ApplyClip();
    qreal PenScale() const;
    void PreparePainter(bool stroke, bool fill);
    bool SpendOnShape(const QRectF &bounds, qsizetype points, bool stroke, bool fill);
    void DrawPath(const QPainterPath &logical, bool stroke, bool fill);
    void DrawPolyline(const QPolygonF &logical);
    void DrawPolygon(bool closed, WmfParams &params);
    void DrawPolyPolygon(WmfParams &params);
    void DrawArc(quint16 function, WmfParams &params);
    QRegion DeviceRegion(int regionIndex) const;
    void FillRegion(int regionIndex, const QBrush &brush);
    void FrameRegion(int regionIndex, const QBrush &brush, QSizeF logicalSize);
    void FillDeviceRegion(QRegion device, const QBrush &brush);
    void SetPixel(WmfParams &params);

    // Bitmaps and raster operations.
    void PatBlt(WmfParams &params);
    void StretchDib(quint16 function, WmfParams &params);
    void DeviceBitmapBlt(quint16 function, WmfParams &params);
    void Blit(const QRectF &logicalDest, const QImage *source, QRect sourceRect, quint32 rop);
    void RasterOp(const QRect &device, const QRectF &deviceDest, const QImage *source, quint8 rop3);

    // Text.
    void TextOut(WmfParams &params);
    void ExtTextOut(WmfParams &params);
    void DrawText(QPointF reference, QByteArrayView bytes, const std::vector<qreal> &dx, quint16 options,
                  const QRectF &rect);
    QString DecodeText(QByteArrayView bytes, int charset, SymbolFont symbol = SymbolFont::None);

    WmfSurface m_surface;
    WmfObjectTable m_objects;
    WmfDrawingState m_drawing;
    WmfState &m_state; // m_drawing's current state
    int m_glyphs = 0;
    CodePageDecoder m_decoder;
    QHash<QString, qreal> m_emPerCell; // by face name, each looked up once
};

// Text in a symbol font: each byte names a glyph of the font, and becomes
// the character it draws.
QString SymbolFontText(QByteArrayView bytes, SymbolFont font);
