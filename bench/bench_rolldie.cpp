// Cost of one die roll as the program makes it: reseed from the real clock,
// read the side count, draw, round.

#include "dice/rolldie.h"

#include <QString>
#include <benchmark/benchmark.h>

static void BM_RollDieText(benchmark::State &state)
{
    const QString sides = QStringLiteral("20");
    for (auto _ : state)
        benchmark::DoNotOptimize(RollDie(sides));
}
BENCHMARK(BM_RollDieText);

static void BM_RollDieInteger(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RollDie(DieResult(6)));
}
BENCHMARK(BM_RollDieInteger);

BENCHMARK_MAIN();
