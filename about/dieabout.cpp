#include "about/dieabout.h"

#include "about/abouttext.h"
#include "app/twips.h"
#include "app/windowframe.h"

#include <QEvent>
#include <QPainter>

namespace {

// Space kept clear inside the window's left and right edges, so that no
// line touches them.
constexpr int kMarginTwips = 60;

} // namespace

dieabout::dieabout(QWidget *parent)
    : QWidget(parent)
{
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

// Each line is one band under the last. A line wider than the room between
// the margins (a larger desktop font than the window was laid out for) is
// narrowed to fit rather than cut off or wrapped onto a ninth band.
void dieabout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetricsF metrics(font());
    const qreal margin = TwipsToPixels(kMarginTwips, LogicalDpi(this));
    const qreal room = width() - 2 * margin;
    qreal baseline = metrics.ascent();
    for (const QString &line : drawn) {
        const qreal wide = metrics.horizontalAdvance(line);
        painter.save();
        painter.translate(margin, baseline);
        if (wide > room && room > 0)
            painter.scale(room / wide, 1);
        painter.drawText(QPointF(0, 0), line);
        painter.restore();
        baseline += metrics.lineSpacing();
    }
}
