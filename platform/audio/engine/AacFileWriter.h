// Streams engine-format PCM into an AAC-LC file in an MPEG-4 audio (.m4a) container.
//
// A recorder creates one writer per recording and hands it samples as they arrive; the writer
// takes them at 16-bit precision, as a phone's microphone delivers them, in the encoder's planar
// layout (converted to another rate or to two channels when asked), queues them until a whole 1024-sample AAC frame is ready and muxes each packet at once,
// so memory stays flat however long the recording runs. While it records the file is a fragmented
// MP4 whose fragments reach the kernel every half second, so that a process killed or a disk
// filled mid-recording leaves a file that plays up to then (FragmentedMp4.h). finish() encodes
// the last partial frame, drains the encoder and rewrites the file as an ordinary .m4a with its
// index in front. Destroying an unfinished writer finishes it. The opened encoder is not closed
// with the file: the next writer with the same settings takes it on (AacEncoder in the source),
// so a recording costs a file and a muxer, not a megabyte of codec set-up.
//
// Encoding uses FFmpeg's native "aac" encoder with its fast coder and the "ipod" muxer (MPEG-4
// with the m4a brand). The lowest quality is the table's lowest bitrate, 32 kbit/s (below it the
// encoder narrows the band, to about 7 kHz at 24 kbit/s and 4 kHz at 16, which memos recorded at
// the same quality would lose), coded with the encoder's least effort: no temporal noise
// shaping, no noise substitution.
#pragma once

#include "platform/audio/engine/Pcm.h"
#include "platform/foundation/Expected.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace audio {

struct AacSettings {
    // Index into the quality table below; out-of-range indexes clamp to its ends. The lowest
    // (0) also codes with the encoder's least effort (see above).
    int quality = 2;
    // Sample rate of the file; 0 means kSampleRate. Must be a rate AAC supports; other rates
    // than kSampleRate are converted from the engine's 44.1 kHz input.
    int sampleRate = kSampleRate;
    // Channels in the file; 0 means mono. With 2 the mono input is copied to both channels.
    int channels = 1;
};

class AacFileWriter {
public:
    // Bitrates by quality index, lowest first.
    static constexpr int kQualityBitrates[] = {32000, 48000, 64000, 96000, 128000};
    static constexpr int kQualityCount = 5;

    // The bitrate of a quality index, clamped into the table.
    static int bitrateForQuality(int quality);
    // The native encoder's options for a quality index, each a name and a value (ffmpeg's tool
    // takes them as -NAME VALUE), so that a comparison can give its tool the same ones.
    static std::vector<std::pair<std::string, std::string>> encoderOptions(int quality);

    // Creates (or replaces) the file at path and writes the container header. Fails without
    // leaving a file behind when the file cannot be created or the settings are not encodable.
    static foundation::Expected<AacFileWriter> create(const std::string& path,
                                                      const AacSettings& settings);

    AacFileWriter(AacFileWriter&&) noexcept;
    AacFileWriter& operator=(AacFileWriter&&) noexcept;
    ~AacFileWriter();

    // Encodes n samples (engine format). Fails after finish() or when the disk write fails.
    foundation::Status write(const float* samples, std::size_t n);

    // Flushes everything and completes the file. Later calls do nothing and succeed.
    foundation::Status finish();

    bool finished() const;
    const std::string& path() const;
    int bitrate() const;
    // Samples accepted by write() so far and the duration they cover.
    std::uint64_t samplesWritten() const;
    double seconds() const { return static_cast<double>(samplesWritten()) / kSampleRate; }

private:
    struct State;
    explicit AacFileWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace audio
