// Average and peak power of the samples a recorder has seen, in dB full scale.
//
// The window is exactly the samples fed since the previous refresh(): the recorder feeds what it
// pulled from its source and the lock screen refreshes once per frame, so each reading describes
// that frame's audio and nothing older. Average power is 10·log10(mean square), so a full-scale
// sine reads 10·log10(1/2) ≈ -3.01 dB; readings are clamped to [-160, 0] and an empty or all-zero
// window reads -160. The meter owns the on/off switch too: while disabled it ignores what it is
// fed and reads -160, the way a recorder with metering off reports its levels.
#pragma once

#include "platform/audio/engine/Pcm.h"

#include <cstddef>

namespace audio {

class LevelMeter {
public:
    // Adds samples to the current window.
    void feed(const float* samples, std::size_t count);

    // Closes the current window and returns its average power in dBFS; starts a new window.
    // The peak of the same window is then available from peakDb().
    double refresh();

    // Results of the last refresh(); -160 before the first.
    double averageDb() const { return averageDb_; }
    double peakDb() const { return peakDb_; }

    // Turning metering off or on also discards the window in progress.
    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }

    // Samples fed into the window in progress.
    std::size_t pendingSamples() const { return count_; }

private:
    bool enabled_ = true;
    double sumOfSquares_ = 0.0;
    float peak_ = 0.0f;
    std::size_t count_ = 0;
    double averageDb_ = kMinDbfs;
    double peakDb_ = kMinDbfs;
};

// 10·log10(meanSquare) clamped to [-160, 0]; zero or negative power reads -160.
double powerToDbfs(double meanSquare);

} // namespace audio
