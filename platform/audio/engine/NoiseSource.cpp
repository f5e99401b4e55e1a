#include "platform/audio/engine/NoiseSource.h"

#include "platform/audio/engine/Pcm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio {

namespace {
constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull; // SplitMix64's increment
}

// At -20 dBFS the bound is 0.1 · 1.732 ≈ 0.173.
NoiseSource::NoiseSource(double dbfsRms, std::uint64_t seed)
    : bound_(dbfsToAmplitude(dbfsRms) * std::numbers::sqrt3), state_(seed) {}

std::size_t NoiseSource::read(float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t z = (state_ += kGolden);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 53 bits as a double in [0, 1), mapped to [-1, 1).
        const double unit = static_cast<double>(z >> 11) * 0x1.0p-53 * 2.0 - 1.0;
        out[i] = static_cast<float>(std::clamp(unit * bound_, -1.0, 1.0));
    }
    return n;
}

// SplitMix64's state moves by the same increment each sample, so n samples on is one product.
void NoiseSource::skip(std::uint64_t n) { state_ += kGolden * n; }

} // namespace audio
