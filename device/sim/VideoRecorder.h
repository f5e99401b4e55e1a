// Records the simulated phone's session as a video: the screen as it changes and the microphone
// as it hears.
//
// The screen is sampled and held. At the end of every run-loop turn (and when the device says
// the clock moved without one, `catchUp`) the recorder first encodes every frame that fell due
// since the previous turn, frame n at start + n / fps, showing the picture held since then, and
// then captures the screen as the turn left it. A frame therefore shows exactly what the screen
// showed at its time, whichever clock runs: on the virtual clock a long `wait` becomes a run of
// frames encoded as fast as the CPU allows; on the system clock frames follow the turns as they
// happen. Captured scenes are only drawn when a frame needs them, so several turns between two
// frames cost one drawing, and a held picture that did not change is re-sent without drawing or
// converting it again. Drawing and conversion touch only what changed since the last frame (the
// renderer's damage), on this thread; the encoders run on an EncodingThread. The renderer is the
// studio's one renderer (Studio.h), so the window and snapshots show the very frame drawn here.
//
// The audio is every block the microphone hands its listeners from the start on, so the sound
// track is the session's sound, sample for sample.
//
// Encoder failures that happen inside a turn are kept and reported by `problem()`; the caller
// (the `video` commands) turns them into an error of the next command.
//
// The recording is written to a temporary file beside its name (".clip.recording-XXXXXX.mp4"
// for "clip.mp4"), made durable and renamed over the name at the stop, so a file already there
// stays until then, and stays for good when the recording fails. A process killed while
// recording leaves the temporary file, which plays up to its last fragment.
#pragma once

#include "device/render/Renderer.h"
#include "device/sim/EncodingThread.h"
#include "device/sim/FrameConverter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace sim {

class VideoRecorder {
public:
    using Capture = std::function<render::Scene()>;
    struct Options {
        std::string path;
        int fps = 50;
        // A progress line on standard error, rewritten in place (for a terminal).
        bool progress = false;
        // The length the recording is expected to reach, for the progress line's percentage;
        // 0 when unknown.
        double expectedSeconds = 0;
    };

    // Starts at the run loop's clock time; the screen's pixel size is taken from the first
    // captured scene.
    static foundation::Expected<std::unique_ptr<VideoRecorder>>
    start(const Options& options, Capture capture, render::Renderer& renderer);
    // Abandons an unfinished recording: its file is removed.
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // The clock (or the screen) moved without a run-loop turn: encode up to now and capture.
    void catchUp();
    // The picture the next frame will show (the screen as the last turn left it), drawn into the
    // renderer and converted, unless it is already.
    void drawHeld();
    // Encodes up to the clock's time and completes the file under its name; on failure the name
    // keeps what it held, and the message says where a recording that plays was kept.
    foundation::Status stop();

    // The picture the encoder is handed for the frames from now on, as far as it is drawn (see
    // drawHeld); null before the first drawing.
    [[nodiscard]] const AVFrame* picture() const { return converter_->picture(); }
    // The first encoder failure since the start, or success.
    [[nodiscard]] const foundation::Status& problem() const { return problem_; }
    [[nodiscard]] const std::string& path() const { return options_.path; }
    [[nodiscard]] std::int64_t frames() const { return encoder_ ? encoder_->frames() : frames_; }
    [[nodiscard]] double seconds() const { return double(frames()) / options_.fps; }
    [[nodiscard]] int fps() const { return options_.fps; }

private:
    VideoRecorder(const Options& options, Capture capture, render::Renderer& renderer,
                  std::unique_ptr<VideoEncoder> encoder);
    void turnEnded();
    void encodeUntil(double clockTime);
    void showProgress(bool last);

    Options options_;
    std::string temporary_; // the file being written, renamed to options_.path at the stop
    Capture capture_;
    render::Renderer& renderer_;
    std::unique_ptr<EncodingThread> encoder_; // null once a stop failed
    std::int64_t frames_ = 0;                 // the frames encoded, once it is gone
    std::unique_ptr<FrameConverter> converter_;
    render::Scene held_;
    bool heldDrawn_ = false;
    double startTime_ = 0;
    int observer_ = 0;
    std::uint64_t listener_ = 0;
    foundation::Status problem_;
    std::chrono::steady_clock::time_point wallStart_, lastProgress_;
};

} // namespace sim
