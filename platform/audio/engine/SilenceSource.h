// A source of digital silence, for recordings made without any input.
#pragma once

#include "platform/audio/engine/InputSource.h"

#include <algorithm>
#include <cstdint>

namespace audio {

class SilenceSource final : public InputSource {
public:
    std::size_t read(float* out, std::size_t n) override {
        std::fill(out, out + n, 0.0f);
        return n;
    }
    void skip(std::uint64_t) override {} // silence has no position to keep
};

} // namespace audio
