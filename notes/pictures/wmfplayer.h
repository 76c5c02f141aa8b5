#pragma once

#include "notes/encoding/codepage.h"
#include "notes/encoding/symbolfont.h"

#include <QBrush>
#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QTransform>

#include <optional>
#include <set>
#include <vector>

class WmfParams;

// Plays a Windows metafile onto an image of a given size with QPainter: the
// picture's frame (its placeable header's box, or else the window its records
// set up before they draw) fills the image.
//
// Hostile files are bounded: records, objects and saved states are capped,
// and drawing stops once it has covered a multiple of the image's area.
class WmfPlayer
{
public:
    static constexpr int kMaxRecords = 1000000;
    static constexpr int kMaxObjects = 4096;
    static constexpr int kMaxSavedStates = 1024;
    static constexpr int kMaxSide = 8192;
    static constexpr qint64 kMaxPixels = qint64(4096) * 4096;
    static constexpr qint64 kMaxDrawnPixels = qint64(400) * 1000 * 1000;
    static constexpr int kMaxGlyphs = 200000;
    static constexpr int kMaxClipRects = 2000;

    // An image of `pixelSize` (reduced to fit the caps; a null size takes the
    // frame's proportions), or nothing when the bytes are not a metafile.
    // With `budget`, drawing stops where the budget it shares with other
    // pictures runs out, what was drawn is taken from it, and nothing is
    // drawn once it is spent.
    static std::optional<QImage> Play(QByteArrayView bytes, QSize pixelSize, qint64 *budget = nullptr);

private:
    struct Font
    {
        QFont font;
        qreal em = 0; // logical units; 0 picks a size from the picture
        qreal width = 0; // average character width, logical; 0 is the font's own
        qreal escapement = 0; // degrees, counter-clockwise
        int charset = 0;
        SymbolFont symbol = SymbolFont::None; // its bytes are glyph codes
    };

    struct Object
    {
        enum class Kind { Empty, Pen, Brush, Font, Region, Other };
        Kind kind = Kind::Empty;
        QPen pen;
        QBrush brush;
        Font font;
        QRegion region; // logical units
    };

    struct State
    {
        QPen pen {Qt::black, 0};
        QBrush brush {Qt::white};
        Font font;
        QColor textColour {Qt::black};
        QColor backColour {Qt::white};
        bool opaqueBack = true;
        Qt::FillRule fillRule = Qt::OddEvenFill;
        int textAlign = 0;
        int charExtra = 0;
        int mapMode = 8;
        int rop2 = 13;
        QPointF windowOrg;
        QPointF windowExt {1, 1};
        QPointF viewportOrg;
        QPointF viewportExt {1, 1};
        std::optional<QRegion> clip; // image pixels
        QPointF position;
    };

    struct Frame
    {
        QPointF origin;
        QPointF extent;
        bool viewportSet = false;
    };

    WmfPlayer(QImage &image, const Frame &frame);

    static std::optional<Frame> FindFrame(QByteArrayView records, std::optional<QRectF> placeable);
    void PlayRecords(QByteArrayView records);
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
    bool Exhausted() const;

    // State, mapping and clipping.
    void SaveState();
    void RestoreState(int which);
    void SetMapping(quint16 function, WmfParams &params);
    void UpdateTransform();
    void SetClip(std::optional<QRegion> clip);
    void ClipToRect(const QRectF &rect, bool exclude);
    void SelectClip(int index);
    QRect DeviceRect(const QRectF &logical) const;
    void ApplyClip();

    // The object table.
    void AddObject(Object object);
    void SelectObject(int index);
    void DeleteObject(int index);
    const Object *ObjectAt(int index) const;
    static QPen ReadPen(WmfParams &params);
    static QBrush ReadBrush(WmfParams &params);
    QBrush ReadPatternBrush(WmfParams &params);
    Font ReadFont(WmfParams &params);
    static QRegion ReadRegion(WmfParams &params);

    // Drawing.
    bool Spend(const QRectF &device, int weight = 1, qsizetype points = 0);
    bool SpendDecoded(const std::optional<QImage> &image);
    void PreparePainter(bool stroke, bool fill);
    void DrawPath(const QPainterPath &logical, bool stroke, bool fill);
    void DrawPolyline(const QPolygonF &logical);
    void DrawPolygon(bool closed, WmfParams &params);
    void DrawPolyPolygon(WmfParams &params);
    void DrawArc(quint16 function, WmfParams &params);
    void FillRegion(int regionIndex, const QBrush &brush);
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

    QImage &m_image;
    QPainter m_painter;
    Frame m_frame;
    State m_state;
    std::vector<State> m_saved;
    int m_unsavedSaves = 0; // saves past the cap, so restores stay paired
    std::vector<Object> m_objects;
    std::set<int> m_freeSlots;
    QTransform m_transform; // logical units to image pixels
    bool m_clipDirty = true;
    qint64 m_drawnPixels = 0;
    qint64 m_drawBudget = 0;
    int m_glyphs = 0;
    CodePageDecoder m_decoder;
    QHash<QString, qreal> m_emPerCell; // by face name, each looked up once
};

// Text in a symbol font: each byte names a glyph of the font, and becomes
// the character it draws.
QString SymbolFontText(QByteArrayView bytes, SymbolFont font);
