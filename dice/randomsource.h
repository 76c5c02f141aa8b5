#pragma once

#include <cstdint>

// The one generator behind every chance in the program. It lives for the
// whole process and is used from the user-interface thread only.
namespace RandomSource {

// A value R with 0 <= R < 1, in steps of 2^-24; advances the state.
float Draw();

// Mixes the clock's reading into the state. The old state always takes part,
// so reseeds within one clock tick still lead to independent draws.
void Reseed();

// For tests: a known state, and a clock that can be frozen.
using Clock = std::uint64_t (*)();
void Seed(std::uint64_t state);
void SetClock(Clock clock); // nullptr restores the system clock

} // namespace RandomSource
