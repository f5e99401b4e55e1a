// PCM conventions shared by every part of the engine.
//
// All audio inside the engine is mono 32-bit float at 44.1 kHz with full scale at ±1. Sources
// produce it, the meter reads it, the encoder consumes it and the decoder converts whatever a file
// holds into it, so no stage has to negotiate formats.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace audio {

constexpr int kSampleRate = 44100;

// The floor every level reading is clamped to; silence reads exactly this.
constexpr double kMinDbfs = -160.0;

// A whole clip of engine-format audio (mono, kSampleRate, floats in [-1, 1]).
struct PcmBuffer {
    std::vector<float> samples;

    double seconds() const { return static_cast<double>(samples.size()) / kSampleRate; }
};

// Linear amplitude of a level in dB full scale: 0 dBFS is 1.0, -20 dBFS is 0.1.
inline double dbfsToAmplitude(double dbfs) {
    return std::pow(10.0, dbfs / 20.0);
}

// The number of samples covering `seconds`, rounded to the nearest sample.
inline std::size_t secondsToSamples(double seconds) {
    return seconds <= 0 ? 0 : static_cast<std::size_t>(std::llround(seconds * kSampleRate));
}

} // namespace audio
