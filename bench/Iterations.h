// Iteration counts a benchmark fixes for itself. The smoke run CI makes (TW_BENCH_SMOKE set)
// only checks that every benchmark runs to its end, so there each runs once.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

inline benchmark::IterationCount FixedIterations(benchmark::IterationCount Count)
{
    return std::getenv("TW_BENCH_SMOKE") ? 1 : Count;
}
