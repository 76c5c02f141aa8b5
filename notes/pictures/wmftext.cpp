// Fonts and text of a metafile. Text is decoded in its font's character
// set and drawn upright, scaled with the picture.
#include "notes/pictures/picturelimits.h"
#include "notes/pictures/wmfplayer.h"
#include "notes/pictures/wmfrecords.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

constexpr int kSymbolCharset = 2;
constexpr int kFaceNameBytes = 32;
constexpr qreal kDefaultEmPixels = 16; // a font of no stated height
constexpr quint16 kOpaque = 0x0002; // ExtTextOut fills its rectangle
constexpr quint16 kClipped = 0x0004; // and clips the text to it
constexpr int kUpdatePosition = 0x0001;

QFont::StyleHint StyleHint(int pitchAndFamily)
{
    switch (pitchAndFamily & 0xF0) {
    case 0x10:
        return QFont::Serif;
    case 0x20:
        return QFont::SansSerif;
    case 0x30:
        return QFont::Monospace;
    case 0x40:
        return QFont::Cursive;
    case 0x50:
        return QFont::Decorative;
    default:
        return QFont::AnyStyle;
    }
}

// Qt makes a font engine for each size it draws text at, and each new one
// walks all it has (QFontCache), so a picture that draws every letter at
// a size of its own cost the square of its letters. Past the sizes of
// ordinary text, text is drawn at the nearest of 16 sizes an octave and
// scaled to its own.
qreal DrawnEm(qreal em)
{
    constexpr qreal kLargestExact = 64; // pixels
    constexpr qreal kSizesAnOctave = 16;
    if (em <= kLargestExact)
        return em;
    return kLargestExact
        * std::exp2(std::round(std::log2(em / kLargestExact) * kSizesAnOctave) / kSizesAnOctave);
}

} // namespace

QString SymbolFontText(QByteArrayView bytes, SymbolFont font)
{
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const char32_t character = SymbolFontCharacter(font, static_cast<uchar>(byte));
        text += QString::fromUcs4(&character, 1);
    }
    return text;
}

QString WmfPlayer::DecodeText(QByteArrayView bytes, int charset, SymbolFont symbol)
{
    if (symbol != SymbolFont::None)
        return SymbolFontText(bytes, symbol);
    QString text;
    m_decoder.Decode(bytes, CodePage::ForCharset(charset, CodePage::kWestern), text);
    return text;
}

WmfFont WmfPlayer::ReadFont(WmfParams &params)
{
    const int height = params.S16();
    const int width = params.S16();
    const int escapement = params.S16();
    params.Skip(2); // orientation: each glyph turns with the line
    const int weight = params.S16();
    const bool italic = params.U8();
    const bool underline = params.U8();
    const bool strikeOut = params.U8();
    const int charset = params.U8();
    params.Skip(3);
    const int pitchAndFamily = params.U8();
    QByteArrayView face = params.Bytes(std::min<qsizetype>(kFaceNameBytes, params.Remaining()));
    face = face.first(std::min(face.size(), face.indexOf('\0') < 0 ? face.size() : face.indexOf('\0')));

    WmfFont result;
    result.charset = charset;
    result.escapement = escapement / 10.0;
    result.width = std::abs(width);
    QFont &font = result.font;
    QString family = charset == kSymbolCharset ? QString::fromLatin1(face) : DecodeText(face, charset);
    result.symbol = SymbolFontNamed(family, charset == kSymbolCharset);
    // Text read as the characters a symbol font draws is drawn as the notes
    // show it, in an ordinary font: the symbol font, or what stands in for
    // it here, may have no glyphs at those characters.
    if (ShownInOrdinaryFont(result.symbol))
        family.clear();
    if (m_emPerCell.size() >= PictureLimit::kMaxFaceNames && !m_emPerCell.contains(family))
        family.clear();
    font.setFamily(family);
    font.setStyleHint(StyleHint(pitchAndFamily));
    if (weight > 0)
        font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    auto found = m_emPerCell.find(family);
    if (found == m_emPerCell.end()) {
        QFont probe = font;
        probe.setPixelSize(100);
        const qreal cell = QFontMetricsF(probe).height();
        found = m_emPerCell.insert(family, cell > 0 ? 100 / cell : 1);
    }
    // A positive height is the whole cell, ascent and descent together.
    result.em = height < 0 ? -height : height * *found;
    return result;
}

void WmfPlayer::TextOut(WmfParams &params)
{
    const int count = params.U16();
    const QByteArrayView bytes = params.Bytes(count);
    params.Skip(count % 2);
    const QPointF at = params.YX();
    if (!params.Short())
        DrawText(at, bytes, {}, 0, QRectF());
}

void WmfPlayer::ExtTextOut(WmfParams &params)
{
    const QPointF at = params.YX();
    const int count = params.U16();
    const quint16 options = params.U16();
    QRectF rect;
    if (options & (kOpaque | kClipped)) {
        const QPointF topLeft = params.XY();
        rect = QRectF(topLeft, params.XY());
    }
    const QByteArrayView bytes = params.Bytes(count);
    params.Skip(count % 2);
    if (params.Short())
        return;
    std::vector<qreal> dx;
    if (params.Remaining() >= qsizetype(count) * 2) {
        dx.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            dx.push_back(params.S16());
    }
    DrawText(at, bytes, dx, options, rect);
}

void WmfPlayer::DrawText(QPointF reference, QByteArrayView bytes, const std::vector<qreal> &dx,
                         quint16 options, const QRectF &rect)
{
    if ((options & kOpaque) && rect.isValid() && m_surface.Spend(m_drawing.Transform().mapRect(rect))) {
        ApplyClip();
        m_surface.Painter().setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_surface.Painter().fillRect(m_drawing.Transform().mapRect(rect), m_state.backColour);
    }
    if (bytes.isEmpty() || m_glyphs >= PictureLimit::kMaxGlyphs)
        return;
    const QString text = DecodeText(bytes, m_state.font.charset, m_state.font.symbol);
    m_glyphs += int(text.size());

    const qreal sx = std::abs(m_drawing.Transform().m11());
    const qreal sy = std::abs(m_drawing.Transform().m22());
    const qreal longSide = std::max(m_surface.Image().width(), m_surface.Image().height());
    qreal em = m_state.font.em > 0 ? m_state.font.em * sy : kDefaultEmPixels;
    if (em < 0.5 || sx <= 0)
        return; // too small to read
    em = std::min(em, 2 * longSide);
    const qreal scale = em / DrawnEm(em); // the line's own units are the drawn font's pixels
    QFont font = m_state.font.font;
    font.setPointSizeF(em / scale * 72 / m_surface.Image().logicalDpiY());
    const QFontMetricsF metrics(font, &m_surface.Image());
    qreal stretch = sx / sy;
    if (m_state.font.width > 0 && metrics.averageCharWidth() > 0)
        stretch = m_state.font.width * sx / (metrics.averageCharWidth() * scale);
    stretch = std::clamp(stretch, 0.05, 20.0);
    const qreal toLocal = sx / stretch / scale; // logical x units to the line's own

    // Per-character spacing applies when each byte is one character.
    const bool spaced = !dx.empty() && text.size() == bytes.size();
    qreal width = 0;
    if (spaced) {
        for (qreal step : dx)
            width += step * toLocal;
    } else {
        width = metrics.horizontalAdvance(text) + m_state.charExtra * toLocal * qreal(text.size());
    }
    const int align = m_state.textAlign;
    if (align & kUpdatePosition)
        reference = m_state.position;
    const qreal x0 = (align & 6) == 6 ? -width / 2 : (align & 6) == 2 ? -width : 0;
    const qreal baseline = (align & 24) == 24 ? 0 : (align & 24) == 8 ? -metrics.descent() : metrics.ascent();
    if (align & kUpdatePosition)
        m_state.position.rx() += (align & 6) == 0 ? width / toLocal : 0;

    QTransform local;
    local.translate(m_drawing.Transform().map(reference).x(), m_drawing.Transform().map(reference).y());
    local.rotate(-m_state.font.escapement);
    local.scale(stretch * scale, scale);
    const QRectF box(x0, baseline - metrics.ascent(), width, metrics.height());
    if (!m_surface.Spend(local.mapRect(box)))
        return;
    ApplyClip();
    if (options & kClipped) {
        m_surface.Painter().setClipRect(m_drawing.DeviceRect(rect),
                                        m_state.clip ? Qt::IntersectClip : Qt::ReplaceClip);
        m_drawing.PainterClipChanged();
    }
    m_surface.Painter().setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_surface.Painter().setTransform(local);
    if (m_state.opaqueBack)
        m_surface.Painter().fillRect(box, m_state.backColour);
    m_surface.Painter().setFont(font);
    m_surface.Painter().setPen(m_state.textColour);
    if (!spaced && m_state.charExtra == 0) {
        m_surface.Painter().drawText(QPointF(x0, baseline), text);
    } else {
        qreal x = x0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
            m_surface.Painter().drawText(QPointF(x, baseline), text.mid(i, pair ? 2 : 1));
            const qreal step = spaced
                ? dx[size_t(i)] * toLocal
                : metrics.horizontalAdvance(text.mid(i, pair ? 2 : 1)) + m_state.charExtra * toLocal;
            x += spaced && pair ? step + dx[size_t(i + 1)] * toLocal : step;
            i += pair ? 1 : 0;
        }
    }
    m_surface.Painter().resetTransform();
}
