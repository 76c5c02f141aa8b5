#pragma once

#include "notes/pictures/wmfobjecttable.h"

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QPointF>
#include <QRegion>
#include <QTransform>

#include <optional>
#include <utility>
#include <vector>

class WmfParams;

// What fills the image: the picture's window, or its viewport when the file
// sets one, in logical units.
struct WmfFrame
{
    QPointF origin;
    QPointF extent;
    bool viewportSet = false;
};

// What the drawing records draw with, as SaveDC saves it.
struct WmfState
{
    QPen pen {Qt::black, 0};
    QBrush brush {Qt::white};
    WmfFont font;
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

// The drawing state of a metafile: the current state and the saved ones,
// the mapping from logical units to the image's pixels, and the clip.
class WmfDrawingState
{
public:
    WmfDrawingState(QSize image, const WmfFrame &frame);

    // Stays the same object for the player's life: restoring a saved state
    // copies it in.
    WmfState &Current() { return m_state; }
    void Save();
    // A negative `which` counts back from the latest save; a positive one
    // names a save by its depth, the first being 1.
    void Restore(int which);

    // SetMapMode, the window and viewport records and their scaling.
    void SetMapping(quint16 function, WmfParams &params);
    // Logical units to image pixels.
    const QTransform &Transform() const { return m_transform; }
    QRect DeviceRect(const QRectF &logical) const;

    void SetClip(std::optional<QRegion> clip);
    void ClipToRect(const QRectF &rect, bool exclude);
    // A region selects the clip; anything else (no region, an empty one)
    // clears it.
    void SelectClip(const WmfObject *object);
    // Whether the painter's clip must be set again from the state's: the
    // clip changed, or a drawing clipped the painter for itself.
    bool TakeClipChange() { return std::exchange(m_clipChanged, false); }
    void PainterClipChanged() { m_clipChanged = true; }

private:
    void UpdateTransform();

    QSize m_image;
    WmfFrame m_frame;
    WmfState m_state;
    std::vector<WmfState> m_saved;
    int m_unsavedSaves = 0; // saves past the cap, so restores stay paired
    QTransform m_transform;
    bool m_clipChanged = true;
};
