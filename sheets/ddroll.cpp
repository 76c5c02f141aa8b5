#include "sheets/ddroll.h"

#include "dice/rolldie.h"

namespace {

const char *const kAbilities[] = {"Str", "Dex", "Int", "Wis", "Con", "Cha"};

int ThreeDice()
{
    // Three separate statements keep the dice in a fixed order: the operands
    // of one sum could be evaluated in any order.
    int score = RollDie(DieResult(6));
    score += RollDie(DieResult(6));
    score += RollDie(DieResult(6));
    return score;
}

} // namespace

QStringList DDLines()
{
    QStringList lines;
    for (const char *ability : kAbilities)
        lines << QLatin1String(ability) + QLatin1String("  ") + QString::number(ThreeDice());
    return lines;
}
