#include "platform/audio/engine/LevelMeter.h"

#include <algorithm>
#include <cmath>

namespace audio {

double powerToDbfs(double meanSquare) {
    if (!(meanSquare > 0.0)) return kMinDbfs;
    return std::clamp(10.0 * std::log10(meanSquare), kMinDbfs, 0.0);
}

void LevelMeter::feed(const float* samples, std::size_t count) {
    if (!enabled_) return;
    // Four partial sums let the compiler keep several multiply-adds in flight; the window of one
    // frame is small, but this runs for every frame of every recording.
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    float peak = peak_;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int k = 0; k < 4; ++k) {
            const double s = samples[i + k];
            sums[k] += s * s;
            peak = std::max(peak, std::fabs(samples[i + k]));
        }
    }
    for (; i < count; ++i) {
        const double s = samples[i];
        sums[0] += s * s;
        peak = std::max(peak, std::fabs(samples[i]));
    }
    sumOfSquares_ += (sums[0] + sums[1]) + (sums[2] + sums[3]);
    peak_ = peak;
    count_ += count;
}

double LevelMeter::refresh() {
    if (!enabled_ || count_ == 0) {
        averageDb_ = kMinDbfs;
        peakDb_ = kMinDbfs;
    } else {
        averageDb_ = powerToDbfs(sumOfSquares_ / static_cast<double>(count_));
        const double peak = peak_;
        peakDb_ = powerToDbfs(peak * peak);
    }
    sumOfSquares_ = 0.0;
    peak_ = 0.0f;
    count_ = 0;
    return averageDb_;
}

void LevelMeter::setEnabled(bool enabled) {
    enabled_ = enabled;
    sumOfSquares_ = 0.0;
    peak_ = 0.0f;
    count_ = 0;
}

} // namespace audio
