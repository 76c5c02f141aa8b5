#include "dice/randomsource.h"

#include <ctime>
#include <random>

namespace RandomSource {
namespace {

// SplitMix64: a 64-bit state stepped by a fixed odd constant and hashed on
// output. Small, fast, and good enough for dice.
constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

std::uint64_t Mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t FromEntropy()
{
    std::random_device device;
    return (std::uint64_t {device()} << 32) ^ device();
}

std::uint64_t SystemClock()
{
    // The coarse clock is the same time of day at the kernel's tick
    // resolution, read in a few nanoseconds instead of tens. Precision adds
    // nothing here: the state carries the randomness, the clock only stirs it.
    timespec now {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return std::uint64_t(now.tv_sec) * 1000000000ULL + std::uint64_t(now.tv_nsec);
}

std::uint64_t state = FromEntropy();
Clock clock = &SystemClock;

} // namespace

float Draw()
{
    state += kGolden;
    const std::uint64_t bits = Mix(state) >> 40; // the top 24 bits
    return float(bits) * (1.0f / 16777216.0f);
}

void Reseed()
{
    // One step of a 64-bit linear congruential generator with the clock as its
    // increment: a bijection of the old state for any reading, so equal
    // readings still move the state on; Draw's output hash does the mixing.
    state = state * 6364136223846793005ULL + clock();
}

void Seed(std::uint64_t s)
{
    state = s;
}

void SetClock(Clock c)
{
    clock = c ? c : &SystemClock;
}

} // namespace RandomSource
