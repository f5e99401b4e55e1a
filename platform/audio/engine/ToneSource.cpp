#include "platform/audio/engine/ToneSource.h"

#include "platform/audio/engine/Pcm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}

ToneSource::ToneSource(double hz, double dbfsRms)
    : peak_(dbfsToAmplitude(dbfsRms) * std::numbers::sqrt2), step_(kTwoPi * hz / kSampleRate) {}

std::size_t ToneSource::read(float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<float>(std::clamp(peak_ * std::sin(phase_), -1.0, 1.0));
        phase_ += step_;
        // One subtraction is enough while the step stays below a full turn, that is, hz under
        // kSampleRate.
        if (phase_ >= kTwoPi) phase_ -= kTwoPi;
    }
    return n;
}

void ToneSource::skip(std::uint64_t n) {
    // The phase n samples on, reduced to one turn: the whole turns the step makes are dropped
    // before the product grows past what a double holds to a fraction of a radian.
    const double turnsPerSample = step_ / kTwoPi;
    const double whole = std::floor(turnsPerSample);
    const long double turns =
        static_cast<long double>(turnsPerSample - whole) * static_cast<long double>(n);
    const double fraction = static_cast<double>(turns - std::floor(turns));
    phase_ = std::fmod(phase_ + fraction * kTwoPi, kTwoPi);
}

} // namespace audio
