#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <optional>

struct WmfState;

// Where a metafile's records draw: the image and its painter, the clip, and
// the budget of pixels drawing may cover. Every drawing record pays for
// what it covers before it draws (Spend); once the budget is spent the
// player stops.
class WmfSurface
{
public:
    explicit WmfSurface(QImage &image);

    QImage &Image() { return m_image; }
    QPainter &Painter() { return m_painter; }

    // The budget is the picture's own, or what the document has left if
    // that is less; Drawn() is what the picture spent of it.
    void LimitBudget(qint64 available) { m_budget = std::min(m_budget, available); }
    qint64 Drawn() const { return m_drawn; }
    bool Exhausted() const { return m_drawn > m_budget; }

    // Counts the pixels a drawing covers, and for a path or line of `points`
    // points the rows each of its edges may cross, which is what filling or
    // stroking it costs; false once the budget is spent. A stroke's pen
    // `penWidth` pixels wide widens what it covers and the rows its edges
    // cross. A rectangle too far out to measure counts as the whole image.
    bool Spend(const QRectF &device, int weight = 1, qsizetype points = 0, qreal penWidth = 0);
    // Decoding a bitmap of `size` and scaling it to where it is drawn cost
    // about as much as drawing its pixels twice; paid before decoding.
    bool SpendDecoding(QSize size);

    // The width in pixels the painter strokes the state's pen with, where
    // `penScale` is the logical units' size in pixels: at least a pixel, and
    // no wider than the image's diagonal, past which a wider pen draws the
    // same.
    qreal PenWidth(const WmfState &state, qreal penScale) const;

    // Drawing is clipped to `device` pixels, or not at all.
    void SetClip(const std::optional<QRegion> &device);
    // The painter takes the state's pen (its width scaled by `penScale`, the
    // logical units' size in pixels), brush, background and raster
    // operation, for a shape that is stroked, filled, or both.
    void Prepare(const WmfState &state, qreal penScale, bool stroke, bool fill);

private:
    QImage &m_image;
    QPainter m_painter;
    qint64 m_drawn = 0;
    qint64 m_budget = 0;
};
