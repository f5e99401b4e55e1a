// Timing helpers for the benchmarks' `ratio NAME: X` lines: the best of several repeated
// measurements of a piece of work, so that a busy machine skews a ratio as little as possible.
#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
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

// CPU seconds the process has used so far, every thread's.
inline double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline void printRatio(const char* name, double value) { std::printf("ratio %s: %.4g\n", name, value); }

} // namespace benchsupport
