// Decodes a whole audio file into engine-format PCM.
//
// Any container and codec FFmpeg reads are accepted; the audio is converted with libswresample to
// mono float at kSampleRate, downmixing and resampling as needed. Input comes from memory through
// a custom AVIOContext over the caller's bytes (files are read whole first), which is what a
// player given data rather than a path needs. Every way a file can be unusable is an error value:
// empty or unrecognised bytes, a missing index (an .m4a cut short before its moov atom), no audio
// stream, no codec, or not a single frame that decodes. Padding that the codec added after the
// end the container states (an .m4a's edit list) is cut off, so an .m4a written by AacFileWriter
// decodes to the length that was written, to within the millisecond the edit list counts in.
#pragma once

#include "platform/audio/engine/Pcm.h"
#include "platform/foundation/Expected.h"

#include <cstdint>
#include <span>
#include <string>

namespace audio {

struct DecodedAudio {
    PcmBuffer pcm;          // the decoded samples, engine format
    double seconds = 0;     // their duration, pcm.seconds()
    std::string formatName; // container as FFmpeg names it, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    std::string codecName;  // e.g. "aac"
};

foundation::Expected<DecodedAudio> decodeAudio(std::span<const std::uint8_t> bytes);

// Reads the file whole and decodes it; errors name the file.
foundation::Expected<DecodedAudio> decodeAudioFile(const std::string& path);

} // namespace audio
