#include "device/sim/DemoMusic.h"

#include "device/sim/Simulator.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/engine/Pcm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

constexpr double kBeat = 0.5; // seconds: 120 beats a minute
constexpr double kTwoPi = 2 * std::numbers::pi;

// The roots of the chord loop (A minor, F, C, G), one chord a bar of four beats, in Hz; each chord
// is its root, a third and a fifth above.
constexpr double kRoots[4] = {110.0, 87.31, 130.81, 98.0};
constexpr double kThirds[4] = {1.1892, 1.2599, 1.2599, 1.2599}; // minor third for A minor

double envelope(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

} // namespace

DemoMusic::DemoMusic(double seconds) : seconds_(std::max(1.0, seconds)) {}

double DemoMusic::intensity(double t) const {
    // Section boundaries as fractions of the whole piece.
    const double f = std::fmod(t, seconds_) / seconds_;
    if (f < 0.08) return 0.15;                          // intro: the pad alone
    if (f < 0.30) return 0.3 + 0.7 * (f - 0.08) / 0.22; // build-up
    if (f < 0.50) return 1.0;                           // loud
    if (f < 0.62) return 0.2;                           // breakdown
    if (f < 0.90) return 1.0;                           // loud again
    return std::max(0.05, 1.0 - (f - 0.90) / 0.10);     // fading end
}

float DemoMusic::sampleAt(double t) const {
    const double level = intensity(t);
    const double f = std::fmod(t, seconds_) / seconds_;
    const bool drums = f >= 0.08 && !(f >= 0.50 && f < 0.62);
    const double bar = std::floor(t / (4 * kBeat));
    const int chord = static_cast<int>(bar) % 4;
    const double root = kRoots[chord];
    const double inBeat = std::fmod(t, kBeat);
    const int beat = static_cast<int>(std::floor(t / kBeat)) % 4;

    // Noise for the snare and hats: the sample's index, hashed (SplitMix64's finaliser).
    std::uint64_t z = static_cast<std::uint64_t>(std::llround(t * audio::kSampleRate)) *
                      0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    const double white = double(z >> 11) * 0x1.0p-52 - 1.0;

    double s = 0;
    // Pad: the chord's three notes, slowly swelling with each bar.
    const double inBar = std::fmod(t, 4 * kBeat);
    const double pad = 0.08 * (0.6 + 0.4 * std::sin(kTwoPi * inBar / (8 * kBeat)));
    s += pad * (std::sin(kTwoPi * root * 2 * t) + std::sin(kTwoPi * root * 2 * kThirds[chord] * t) +
                std::sin(kTwoPi * root * 3 * t));
    if (drums) {
        // Kick: a sine falling from 150 Hz to 45 Hz, struck on every beat.
        const double kickFreq = 45 + 105 * std::exp(-inBeat / 0.03);
        s += 0.9 * level * envelope(inBeat, 0.002, 0.12) * std::sin(kTwoPi * kickFreq * inBeat);
        // Snare on beats two and four.
        if (beat == 1 || beat == 3) s += 0.35 * level * envelope(inBeat, 0.001, 0.07) * white;
        // Hats on the off-beats.
        s += 0.12 * level * envelope(inBeat - kBeat / 2, 0.001, 0.02) * white;
        // Bass: the root, an eighth note on each half beat.
        const double inEighth = std::fmod(t, kBeat / 2);
        s += 0.3 * level * envelope(inEighth, 0.005, 0.15) * std::sin(kTwoPi * root * t);
        // Arpeggio: root, third, fifth, octave, one a sixteenth.
        const int step = static_cast<int>(std::floor(t / (kBeat / 4))) % 4;
        const double ratios[4] = {1, kThirds[chord], 1.4983, 2};
        const double inStep = std::fmod(t, kBeat / 4);
        s += 0.12 * level * envelope(inStep, 0.003, 0.05) *
             std::sin(kTwoPi * root * 4 * ratios[step] * t);
    }
    // Overall gain: the loud parts peak just under full scale.
    s *= 0.55 * (0.3 + 0.7 * level);
    return static_cast<float>(std::clamp(s, -1.0, 1.0));
}

std::size_t DemoMusic::read(float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(position_ % audio::secondsToSamples(seconds_)) / audio::kSampleRate;
        out[i] = sampleAt(t);
        ++position_;
    }
    return n;
}

void installDemoCommands(Simulator& simulator) {
    simulator.addCommand("mic-demo", [](Simulator&, const Command& c) {
        const double seconds = c.size() == 1 ? c.number(0) : 40;
        audio::AudioDevice::shared().microphone().setSource(std::make_unique<DemoMusic>(seconds),
                                                            "demo music " + c.rest(0));
    });
}

} // namespace sim
