// Iteration counts and sizes a benchmark fixes for itself. The smoke run CI makes (TW_BENCH_SMOKE
// set) only checks that every benchmark runs to its end, so there each runs once, on no more than
// a few megabytes.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

inline benchmark::IterationCount FixedIterations(benchmark::IterationCount Count)
{
    return std::getenv("TW_BENCH_SMOKE") ? 1 : Count;
}

inline std::size_t FixedBytes(std::size_t Bytes)
{
    return std::getenv("TW_BENCH_SMOKE") ? std::min<std::size_t>(Bytes, 4 << 20) : Bytes;
}
