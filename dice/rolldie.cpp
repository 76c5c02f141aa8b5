#include "rolldie.h"

#include "number.h"
#include "randomsource.h"

#include <cmath>
#include <limits>

// Under the default rounding mode std::nearbyint rounds halfway values to the
// even neighbour, which is the rule a die follows.

std::optional<DieResult> RollDie(QStringView x)
{
    RandomSource::Reseed();
    const std::optional<double> sides = WholeNumber(x);
    if (!sides)
        return std::nullopt;
    const double s = *sides - 1;
    const double v = double(RandomSource::Draw()) * s + 1;
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<DieResult>::min() && r <= std::numeric_limits<DieResult>::max()))
        return std::nullopt;
    return DieResult(r);
}

DieResult RollDie(DieResult x)
{
    RandomSource::Reseed();
    const int s = x - 1;
    const float v = RandomSource::Draw() * float(s) + 1.0f;
    // Any 16-bit side count keeps v inside the 16-bit range.
    return DieResult(std::nearbyint(v));
}
