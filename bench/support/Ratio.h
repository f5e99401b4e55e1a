// Timing helpers for the benchmarks' `ratio NAME: X` lines: the best of several repeated
// measurements of a piece of work, so that a busy machine skews a ratio as little as possible.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>

namespace benchsupport {

// Seconds per call of `work`, the best of `rounds` rounds of `calls` calls each.
inline double secondsPerCall(const std::function<void()>& work, int calls, int rounds = 5) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) work();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, s / calls);
    }
    return best;
}

inline void printRatio(const char* name, double value) { std::printf("ratio %s: %.4g\n", name, value); }

} // namespace benchsupport
