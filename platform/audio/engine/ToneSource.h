// A sine tone at a given frequency and RMS level.
//
// The level is the RMS in dBFS, so the peak is 10^(dBFS/20)·√2: a -20 dBFS tone meters -20 dB and
// -3.01 dBFS is a full-scale sine. Louder requests are clipped to ±1. The phase carries over
// from one read to the next, so the tone is continuous however the reads are sliced.
#pragma once

#include "platform/audio/engine/InputSource.h"

#include <cstdint>

namespace audio {

class ToneSource final : public InputSource {
public:
    ToneSource(double hz, double dbfsRms);

    std::size_t read(float* out, std::size_t n) override;
    void skip(std::uint64_t n) override;

private:
    double peak_;
    double step_;      // phase advance per sample, in radians
    double phase_ = 0; // kept in [0, 2π)
};

} // namespace audio
