// Writes an MP4 file of screen frames and microphone audio through FFmpeg.
//
// Video is H.264 (libx264, yuv420p) at a constant frame rate, frame n at n / fps seconds; audio
// is mono AAC-LC at the engine's 44.1 kHz, sample n at n / 44100 seconds, so the two tracks stay
// in step by construction. Frames arrive as yuv420p pictures (a FrameConverter makes them from
// the renderer's frames) of the encoded size: an odd screen width or height loses its last
// column or row, since yuv420p needs even sizes.
// Pictures and sound may come from two threads, one each (EncodingThread runs the two encoders
// beside the simulation); finish() from either once both are done.
//
// While it records, the file is a fragmented MP4 under its name, a fragment every half second
// handed to the kernel, so that a killed process leaves a video that plays up to then; finish()
// rewrites it with the index in front (platform/media/FragmentedMp4.h). Destroying an
// encoder that was not finished (a run that failed) removes the file it made.
#pragma once

#include "platform/foundation/Expected.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct AVFrame;

namespace sim {

// The encoder settings every export uses (the benchmark hands the same ones to ffmpeg).
struct VideoSettings {
    static constexpr const char* kPreset = "ultrafast";
    static constexpr int kCrf = 23;
    static constexpr int kAudioBitrate = 96000;
    static constexpr const char* kAacCoder = "fast";
    // x264's threads: one a core, at most eight. Its own choice (one and a half a core) is
    // slower past a few cores: each thread adds a frame of delay and more hand-overs, and a
    // 640 × 1136 picture gives each of many threads too little to do.
    static int encoderThreads();
};

class VideoEncoder {
public:
    // Opens the temporary file and writes the container header. `width` and `height` are the
    // frames' pixel size.
    static foundation::Expected<std::unique_ptr<VideoEncoder>>
    create(const std::string& path, int width, int height, int fps);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Encodes a yuv420p picture of the encoded size as the next frame (the same picture again
    // for a screen that did not change). The encoder takes a reference of its own.
    foundation::Status writeFrame(const AVFrame* picture);
    // Encodes mono engine-format samples as the next stretch of audio.
    foundation::Status writeAudio(const float* samples, std::size_t count);

    // Drains both encoders and completes the file, index in front.
    foundation::Status finish();

    [[nodiscard]] std::int64_t frames() const;
    [[nodiscard]] std::uint64_t audioSamples() const;
    [[nodiscard]] const std::string& path() const;
    [[nodiscard]] int width() const;
    [[nodiscard]] int height() const;

private:
    struct State;
    explicit VideoEncoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace sim
