/*
 * Turns a list of levels into sample segments with absolute end positions, then plays them back as
 * alternating-sign samples. The constructor fixes the ends; read() walks them with current_ and
 * position_, which persist between calls.
 */
#include "platform/audio/engine/LevelScriptSource.h"

#include "platform/audio/engine/Pcm.h"

#include <algorithm>

namespace audio {

LevelScriptSource::LevelScriptSource(std::vector<LevelStep> steps) {
    double elapsed = 0.0;
    for (const LevelStep& step : steps) {
        elapsed += std::max(step.seconds, 0.0);
        const float amplitude = static_cast<float>(std::min(dbfsToAmplitude(step.dbfs), 1.0));
        // Two steps of 0.5 s end at samples 22050 and 44100.
        segments_.push_back({secondsToSamples(elapsed), amplitude});
    }
}

std::size_t LevelScriptSource::read(float* out, std::size_t n) {
    std::size_t written = 0;
    while (written < n) {
        // A loop, since a step of zero length ends where the one before it does and must be
        // skipped.
        while (current_ < segments_.size() && position_ >= segments_[current_].end)
            ++current_;
        if (current_ == segments_.size()) {
            std::fill(out + written, out + n, 0.0f);
            position_ += n - written;
            return n;
        }
        const Segment& segment = segments_[current_];
        const std::size_t run =
            static_cast<std::size_t>(std::min<std::uint64_t>(segment.end - position_, n - written));
        for (std::size_t i = 0; i < run; ++i) {
            // The sign follows the absolute sample index, so it alternates across reads too.
            out[written + i] = (position_ + i) % 2 == 0 ? segment.amplitude : -segment.amplitude;
        }
        written += run;
        position_ += run;
    }
    return n;
}

} // namespace audio
