// Writes an MP4 file of screen frames and microphone audio through FFmpeg.
//
// Video is H.264 (libx264, yuv420p) at a constant frame rate, frame n at n / fps seconds; audio
// is mono AAC-LC at the engine's 44.1 kHz, sample n at n / 44100 seconds, so the two tracks stay
// in step by construction. Frames arrive as the renderer's premultiplied ARGB32 pixels (every
// pixel opaque over the wallpaper) in an AVFrame and are converted with libswscale, on several
// threads. An odd width or height loses its last column or row, since yuv420p needs even sizes.
// The encoder is used from one thread at a time (EncodingThread runs it beside the simulation).
//
// The file is written under a temporary name beside the target (".NAME.part") and renamed to its
// name only by a successful finish(), so a run that fails or is abandoned leaves no partial video
// under the name given. Destroying an encoder that was not finished removes its temporary file.
#pragma once

#include "platform/audio/engine/Expected.h"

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
};

class VideoEncoder {
public:
    // Opens the temporary file and writes the container header. `width` and `height` are the
    // frames' pixel size.
    static audio::Expected<std::unique_ptr<VideoEncoder>> create(const std::string& path, int width,
                                                                 int height, int fps);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // A picture buffer for writeFrame: ARGB32 (AV_PIX_FMT_RGB32) of the size given at creation.
    [[nodiscard]] AVFrame* allocatePicture() const;
    // Converts a new picture and encodes it as the next frame.
    audio::Status writeFrame(const AVFrame* picture);
    // Encodes the last picture again as the next frame (a screen that did not change).
    audio::Status repeatFrame();
    // Encodes mono engine-format samples as the next stretch of audio.
    audio::Status writeAudio(const float* samples, std::size_t count);

    // Drains both encoders, completes the file and renames it to its name.
    audio::Status finish();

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
