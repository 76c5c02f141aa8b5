#include "about/dieabout.h"

#include "about/abouttext.h"
#include "app/accessibility.h"
#include "app/fittedfont.h"
#include "app/twips.h"
#include "app/windowframe.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

// Space kept clear inside the window's left and right edges, so that no
// line touches them.
constexpr int kMarginTwips = 60;
// The window is as wide as its widest line in the font it was made for,
// which leaves the margins a few pixels short: lines may be narrowed as
// much as this, all alike, before a smaller size of the font is taken.
constexpr qreal kMostNarrowed = 0.96;

qreal WidestLine(const QStringList &lines, const QFontMetricsF &metrics)
{
    qreal widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

dieabout::dieabout(QWidget *parent)
    : QWidget(parent)
{
    // A window that tells the user something, as dialogs do.
    AnnounceWindow(this, QAccessible::Dialog);
    setObjectName(QStringLiteral("dieabout"));
    // The text is painted, so no control holds it; a screen reader reads it
    // from the window.
    setAccessibleDescription(AboutLines().join(QLatin1Char('\n')));
    ApplyFrame(this, {QStringLiteral("Form1"), QRect(2670, 1995, 6090, 2670), false, false});
}

bool dieabout::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Activate();
    return QWidget::event(event);
}

// Every activation clears the surface and draws the text afresh from the
// top-left corner, so it never shows twice.
void dieabout::Activate()
{
    drawn = AboutLines();
    update();
}

qreal dieabout::Margin() const
{
    return TwipsToPixels(kMarginTwips, LogicalDpi(this));
}

QFont dieabout::TextFont() const
{
    const QStringList lines = AboutLines();
    const qreal room = width() - 2 * Margin();
    return FittedFont(font(), [&](const QFont &font) {
        const QFontMetricsF metrics(font);
        return WidestLine(lines, metrics) * kMostNarrowed <= room
            && metrics.lineSpacing() * qreal(lines.size() - 1) + metrics.height() <= height();
    });
}

// Each line is one band under the last, all in one font and narrowed alike
// to fit between the margins: a larger desktop font than the window was
// laid out for is drawn smaller, so that no line is cut off, squeezed apart
// from the others or wrapped onto a ninth band.
void dieabout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFont shown = TextFont();
    painter.setFont(shown);
    const QFontMetricsF metrics(shown);
    const qreal room = width() - 2 * Margin();
    const qreal widest = WidestLine(drawn, metrics);
    painter.translate(Margin(), 0);
    if (widest > room && room > 0)
        painter.scale(room / widest, 1);
    qreal baseline = metrics.ascent();
    for (const QString &line : drawn) {
        painter.drawText(QPointF(0, baseline), line);
        baseline += metrics.lineSpacing();
    }
}
