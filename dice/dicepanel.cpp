#include "dice/dicepanel.h"

#include "dice/number.h"
#include "dice/rolldie.h"

#include <cmath>

std::optional<QString> RollText(QStringView sides)
{
    const std::optional<DieResult> r = RollDie(sides);
    if (!r)
        return std::nullopt;
    return QString::number(*r);
}

QString SumText(const QStringList &results)
{
    double total = 0;
    for (const QString &text : results)
        total += LeadingNumber(text);
    // Whole numbers as integer text, "-0" shown as "0".
    if (std::nearbyint(total) == total && std::fabs(total) < 1e15)
        return QString::number(qint64(total));
    return QString::number(total, 'g', 15);
}
