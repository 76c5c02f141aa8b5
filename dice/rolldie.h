#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>

using DieResult = std::int16_t;

// One die of x sides: v = R * (x - 1) + 1, rounded half to even. Both end
// values are half as likely as each inner one; that is the program's rule.
// Every call first reseeds the random source, then draws once.

// x as the text of a side-count box, read whole as a double. No result when
// the text is not a number or the result does not fit a die result.
std::optional<DieResult> RollDie(QStringView x);

// x as an integer; the arithmetic is in single precision.
DieResult RollDie(DieResult x);

// The face a draw R shows, with no random source involved: in double
// precision for a side count read from text, in single precision for an
// integer one.
std::optional<DieResult> TextDieFace(double sides, float r);
DieResult IntegerDieFace(DieResult sides, float r);
