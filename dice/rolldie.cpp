#include "dice/rolldie.h"

#include "dice/number.h"
#include "dice/randomsource.h"

#include <cmath>
#include <limits>

// Under the default rounding mode std::rint rounds halfway values to the even
// neighbour, which is the rule a die follows.

std::optional<DieResult> TextDieFace(double sides, float r)
{
    const double s = sides - 1;
    const double v = double(r) * s + 1;
    const double face = std::rint(v);
    if (!(face >= std::numeric_limits<DieResult>::min() && face <= std::numeric_limits<DieResult>::max()))
        return std::nullopt;
    return DieResult(face);
}

DieResult IntegerDieFace(DieResult sides, float r)
{
    const int s = sides - 1;
    const float v = r * float(s) + 1.0f;
    // Any 16-bit side count keeps v inside the 16-bit range.
    return DieResult(std::rint(v));
}

std::optional<DieResult> RollDie(QStringView x)
{
    RandomSource::Reseed();
    const std::optional<double> sides = WholeNumber(x);
    if (!sides)
        return std::nullopt;
    return TextDieFace(*sides, RandomSource::Draw());
}

DieResult RollDie(DieResult x)
{
    RandomSource::Reseed();
    return IntegerDieFace(x, RandomSource::Draw());
}
