// A source that steps through scripted levels, for exact meter readings.
//
// Each step lasts a number of seconds at a level in dBFS. Within a step every sample has the
// magnitude 10^(dBFS/20) and the sign alternates, so any window inside a step has a mean square of
// exactly that amplitude squared and meters the step's level (within float rounding). Step
// boundaries fall at whole samples: step k ends at round(total seconds of steps 0..k · 44100), so
// rounding never accumulates over a long script. After the last step the source is silent.
#pragma once

#include "platform/audio/engine/InputSource.h"

#include <cstdint>
#include <vector>

namespace audio {

struct LevelStep {
    double seconds;
    double dbfs;
};

class LevelScriptSource final : public InputSource {
public:
    explicit LevelScriptSource(std::vector<LevelStep> steps);

    std::size_t read(float* out, std::size_t n) override;
    void skip(std::uint64_t n) override { position_ += n; } // read finds the step from here

    // Samples delivered so far.
    std::uint64_t position() const { return position_; }

private:
    struct Segment {
        std::uint64_t end; // first sample after the step
        float amplitude;
    };
    std::vector<Segment> segments_;
    std::size_t current_ = 0;
    std::uint64_t position_ = 0;
};

} // namespace audio
