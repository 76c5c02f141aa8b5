#include "notes/rtf/document/fontmetrics.h"

#include <QByteArray>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRawFont>
#include <QScreen>
#include <QtEndian>

#include <cmath>

namespace {

// Offsets of the fields read, in bytes from the start of their table.
constexpr int kHeadUnitsPerEm = 18;
constexpr int kHheaAscender = 4;
constexpr int kHheaDescender = 6;
constexpr int kHheaLineGap = 8;

quint16 U16(const QByteArray &table, int at)
{
    return qFromBigEndian<quint16>(table.constData() + at);
}

} // namespace

qreal ExactPixelSize(const QFont &font, qreal drawn)
{
    if (font.pointSizeF() <= 0)
        return drawn;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96;
    return font.pointSizeF() * dpi / 72;
}

qreal TypographicLineHeight(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    if (head.size() < kHeadUnitsPerEm + 2 || hhea.size() < kHheaLineGap + 2
        || U16(head, kHeadUnitsPerEm) == 0)
        return 0;
    const qreal em = ExactPixelSize(font, raw.pixelSize()) / U16(head, kHeadUnitsPerEm);
    const int units = qint16(U16(hhea, kHheaAscender)) - qint16(U16(hhea, kHheaDescender))
        + qint16(U16(hhea, kHheaLineGap));
    return units > 0 ? units * em : 0;
}

qreal QtLineHeight(const QFont &font)
{
    const QFontMetricsF metrics(font);
    return std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
}
