// A source that plays an audio file as if it were the microphone.
//
// The file is decoded once, whole, when the source is made; reads then copy from memory, either
// once (silence after the end) or looping back to the start. A file that cannot be decoded does
// not stop a recording: the problem is reported exactly once, as one message naming the file,
// through the callback given at construction, and the source then yields silence. The caller
// decides where the message goes (the simulated device prints it to stderr).
#pragma once

#include "platform/audio/engine/InputSource.h"
#include "platform/audio/engine/Pcm.h"

#include <cstdint>
#include <functional>
#include <string>

namespace audio {

class FileSource final : public InputSource {
public:
    using Reporter = std::function<void(const std::string& message)>;

    FileSource(const std::string& path, bool loop, const Reporter& report);

    std::size_t read(float* out, std::size_t n) override;
    void skip(std::uint64_t n) override;

    // True when the file decoded; false means the source is silent.
    bool usable() const { return !pcm_.samples.empty(); }
    // The decode error, empty when usable.
    const std::string& problem() const { return problem_; }
    // True once a non-looping source has played the whole file (or could not decode it).
    bool atEnd() const { return !loop_ && position_ >= pcm_.samples.size(); }
    double seconds() const { return pcm_.seconds(); }

private:
    PcmBuffer pcm_;
    bool loop_;
    std::size_t position_ = 0;
    std::string problem_;
};

} // namespace audio
