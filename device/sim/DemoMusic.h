// The demo's sound: a synthesized piece of music-like audio, made sample by sample so that the
// demo needs no microphone and no file.
//
// At 120 beats a minute over a four-chord loop (A minor, F, C, G): a kick on every beat, a snare
// on beats two and four, hi-hats on the off-beats, a bass on the chord's root, a soft pad and an
// arpeggio. Its sections give the visualizer loud and quiet parts: a quiet intro of pad alone,
// a build-up, a loud part, a quiet breakdown, a second loud part and a fading end. The sections
// stretch with the length asked for; the tempo does not. The noise is a fixed hash of the sample's
// index, so the piece is the same sample for sample on every run and any sample can be made
// without the ones before it. Past its length it starts again.
#pragma once

#include "platform/audio/engine/InputSource.h"

#include <cstdint>

namespace sim {

class DemoMusic final : public audio::InputSource {
public:
    explicit DemoMusic(double seconds = 40);

    std::size_t read(float* out, std::size_t n) override;
    void skip(std::uint64_t n) override { position_ += n; }

    // The sample at `t` seconds into the piece (for tests and the benchmark's audio file).
    [[nodiscard]] float sampleAt(double t) const;
    [[nodiscard]] double seconds() const { return seconds_; }
    // The loudness of the arrangement at `t`, 0 (silent) to 1 (the loud parts).
    [[nodiscard]] double intensity(double t) const;

private:
    double seconds_;
    std::uint64_t position_ = 0;
};

// Registers `mic-demo [SECONDS]`, which makes this music the microphone's sound.
void installDemoCommands(class Simulator& simulator);

} // namespace sim
