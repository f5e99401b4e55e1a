// A source of digital silence, for recordings made without any input.
#pragma once

#include "platform/audio/engine/InputSource.h"

#include <algorithm>

namespace audio {

class SilenceSource final : public InputSource {
public:
    std::size_t read(float* out, std::size_t n) override {
        std::fill(out, out + n, 0.0f);
        return n;
    }
};

} // namespace audio
