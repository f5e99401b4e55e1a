// White noise at a given RMS level, reproducible from a seed.
//
// Samples are uniform in [-a, a] with a = RMS·√3, which has exactly the requested RMS and,
// unlike Gaussian noise, no outliers to clip. The bound reaches full scale at -4.77 dBFS; louder
// requests are clipped to ±1 and so read a little below what was asked. The generator is a
// SplitMix64 stream written out here so the same seed gives the same samples on every platform.
#pragma once

#include "platform/audio/engine/InputSource.h"

#include <cstdint>

namespace audio {

class NoiseSource final : public InputSource {
public:
    NoiseSource(double dbfsRms, std::uint64_t seed);

    std::size_t read(float* out, std::size_t n) override;
    void skip(std::uint64_t n) override;

private:
    double bound_;
    std::uint64_t state_;
};

} // namespace audio
