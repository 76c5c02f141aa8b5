#include "about/dieabout.h"

#include "about/abouttext.h"
#include "app/windowframe.h"

#include <QEvent>
#include <QPainter>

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

void dieabout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    int baseline = metrics.ascent();
    for (const QString &line : drawn) {
        painter.drawText(0, baseline, line);
        baseline += metrics.lineSpacing();
    }
}
