/*
 * Decodes the clip once in the constructor, then serves it from memory, with position_ marking the
 * next sample for both read() and skip(); a failed decode leaves pcm_ empty, which plays as
 * silence.
 */
#include "platform/audio/engine/FileSource.h"

#include "platform/audio/engine/Decoder.h"

#include <algorithm>

namespace audio {

FileSource::FileSource(const std::string& path, bool loop, const Reporter& report) : loop_(loop) {
    foundation::Expected<DecodedAudio> decoded = decodeAudioFile(path);
    if (decoded) {
        pcm_ = std::move(decoded->pcm);
    } else {
        // decodeAudioFile's messages already name the file.
        problem_ = "audio input file unusable, recording silence instead: " + decoded.error();
        if (report) report(problem_);
    }
}

std::size_t FileSource::read(float* out, std::size_t n) {
    const std::vector<float>& samples = pcm_.samples;
    std::size_t written = 0;
    while (written < n) {
        if (position_ >= samples.size()) {
            // Without the empty check, a looping source with no samples would copy zero samples
            // forever.
            if (!loop_ || samples.empty()) {
                std::fill(out + written, out + n, 0.0f);
                break;
            }
            position_ = 0;
        }
        const std::size_t count = std::min(n - written, samples.size() - position_);
        std::copy_n(samples.data() + position_, count, out + written);
        position_ += count;
        written += count;
    }
    return n;
}

// Lands where read() would: with 5 looped samples, position 3 and n = 4 give 7 % 5 = 2. Without
// looping it stops at the size, so atEnd() holds.
void FileSource::skip(std::uint64_t n) {
    const std::uint64_t size = pcm_.samples.size();
    const std::uint64_t to = position_ + n;
    if (loop_ && size > 0)
        position_ = static_cast<std::size_t>(to % size);
    else
        position_ = static_cast<std::size_t>(std::min(to, size));
}

} // namespace audio
