#include "sheets/zarnithroll.h"

#include "dice/randomsource.h"
#include "dice/rolldie.h"

int ZarnithFace(int m, float r)
{
    // m * R + 1 in single precision is an integer die of m + 1 sides.
    return IntegerDieFace(DieResult(m + 1), r);
}

namespace {

int Draws(int count, int m)
{
    int total = 0;
    for (int k = 0; k < count; ++k)
        total += ZarnithFace(m, RandomSource::Draw());
    return total;
}

QString Line(const char *label, int score)
{
    return QString::fromLatin1(label).leftJustified(9) + QString::number(score);
}

} // namespace

QStringList ZarnithLines()
{
    // Separate statements fix the order of the draws.
    const int str = 8 + Draws(2, 5);
    const int agility = 50 + Draws(5, 9);
    const int intelligence = 50 + Draws(5, 9);
    return {Line("Str", str), Line("Agility", agility), Line("Int", intelligence)};
}
