#include "notes/rtf/document/fontmetrics.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRawFont>
#include <QScreen>
#include <QTextCharFormat>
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

qreal PixelsOfPoints(qreal points)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96;
    return points * dpi / 72;
}

// The font's size in pixels as word processors set it, where Qt draws a
// point size at whole pixels; `drawn`, what Qt draws, stands for a font
// asked for in pixels.
qreal ExactPixelSize(const QFont &font, qreal drawn)
{
    return font.pointSizeF() > 0 ? PixelsOfPoints(font.pointSizeF()) : drawn;
}

// The face whose tables give `font`'s line height. fontconfig may give Qt
// the Type 1 copy of a face the system also has in OpenType (Nimbus Sans
// for Helvetica, from gsfonts beside urw-base35's .otf files), and a Type 1
// face has no tables: Helvetica's lines stood 23 px apart at 12 pt where
// word processors, which read no Type 1 fonts, space them 19.2 by the
// OpenType copy's. The copies draw the same glyphs; Qt tells them apart by
// their foundry ("Nimbus Sans [UKWN]").
QRawFont FaceWithTables(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.fontTable("head").isEmpty())
        return raw;
    const QFontInfo drawnInfo(font);
    const QString drawn = drawnInfo.family();
    const QString copyPrefix = drawn.left(drawn.indexOf(QLatin1String(" ["))) + QLatin1String(" [");
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families) {
        if (family == drawn || !family.startsWith(copyPrefix))
            continue;
        QFont copy(font);
        copy.setFamilies({family});
        // A foundry may hold only some of the family's styles.
        const QRawFont copyRaw = QRawFont::fromFont(copy);
        if (QFontDatabase::styles(family).contains(drawnInfo.styleName())
            && !copyRaw.fontTable("head").isEmpty())
            return copyRaw;
    }
    return raw;
}

} // namespace

void SetPointSize(QTextCharFormat &format, qreal points)
{
    format.setFontPointSize(points);
    // Qt's own rounding of the size: to hundredths of a pixel, then whole.
    const qreal exact = PixelsOfPoints(points);
    const qreal drawn = std::round(std::floor(exact * 100 + 0.5) / 100);
    if (drawn > 0 && std::abs(exact - drawn) > 0.01) {
        format.setFontLetterSpacingType(QFont::PercentageSpacing);
        format.setFontLetterSpacing(100 * exact / drawn);
    }
}

qreal TypographicLineHeight(const QFont &font)
{
    const QRawFont raw = FaceWithTables(font);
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
