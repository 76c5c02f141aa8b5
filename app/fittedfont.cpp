#include "app/fittedfont.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

constexpr qreal kSmallestPoints = 4;
constexpr qreal kStepPoints = 0.25;

bool CaptionFits(const QPushButton *button, const QFont &font)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.fontMetrics = QFontMetrics(font);
    option.text = button->text();
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QString shown = QString(button->text()).remove(QLatin1Char('&'));
    return option.fontMetrics.horizontalAdvance(shown) <= room.width();
}

} // namespace

QFont FittedFont(const QFont &font, const std::function<bool(const QFont &)> &fits)
{
    if (fits(font))
        return font;
    QFont smaller = font;
    // A font given in pixels is made smaller in points of the same size.
    qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    while (points - kStepPoints >= kSmallestPoints) {
        points -= kStepPoints;
        smaller.setPointSizeF(points);
        if (fits(smaller))
            return smaller;
    }
    return smaller;
}

void FitCaption(QPushButton *button)
{
    const QFont fitted
        = FittedFont(button->font(), [button](const QFont &font) { return CaptionFits(button, font); });
    if (fitted != button->font())
        button->setFont(fitted);
}
