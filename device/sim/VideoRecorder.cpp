/*
 * Turns the run loop's clock into a number of frames owed. The end-of-turn observer and catchUp()
 * both lead to turnEnded(), which settles the frames due and then takes a new scene. Sound goes
 * its own way, from the microphone's listener to the encoder. Both paths keep a failure in
 * problem_, after which nothing more is drawn or encoded and stop() returns it without completing
 * the file.
 */
#include "device/sim/VideoRecorder.h"

#include "platform/audio/AudioDevice.h"
#include "platform/foundation/RunLoop.h"

#include <cmath>
#include <cstdio>

namespace sim {

using audio::Error;
using audio::Status;

namespace {

double clockNow() {
    return NSRunLoop::mainRunLoop()->now();
}

} // namespace

audio::Expected<std::unique_ptr<VideoRecorder>>
VideoRecorder::start(const Options& options, Capture capture, render::Renderer& renderer) {
    render::Scene first = capture();
    // A screen of 320 × 568 points at scale 2 gives 640 × 1136 pixels.
    const int width = static_cast<int>(std::lround(first.size.width * first.scale));
    const int height = static_cast<int>(std::lround(first.size.height * first.scale));
    auto encoder = VideoEncoder::create(options.path, width, height, options.fps);
    if (!encoder) return Error{encoder.error()};
    // Takes the encoder's size, not the screen's, as the encoder rounds odd sizes down.
    auto converter = FrameConverter::create((*encoder)->width(), (*encoder)->height());
    if (!converter) return Error{"video " + options.path + ": " + converter.error()};
    std::unique_ptr<VideoRecorder> recorder(
        new VideoRecorder(options, std::move(capture), renderer, std::move(*encoder)));
    // The constructor has already registered the callbacks, and turnEnded() needs both of these,
    // so no turn may run before they are set.
    recorder->converter_ = std::move(*converter);
    recorder->held_ = std::move(first);
    return recorder;
}

VideoRecorder::VideoRecorder(const Options& options, Capture capture, render::Renderer& renderer,
                             std::unique_ptr<VideoEncoder> encoder)
    : options_(options), capture_(std::move(capture)), renderer_(renderer),
      encoder_(std::make_unique<EncodingThread>(std::move(encoder))) {
    // The sound from now on: what the microphone heard before belongs to no frame.
    auto& mic = audio::AudioDevice::shared().microphone();
    mic.advanceToNow();
    // Taken at the moment the microphone was advanced to, so that frame 0 and sample 0 share one
    // start.
    startTime_ = clockNow();
    listener_ = mic.addListener([this](const float* samples, std::size_t count) {
        if (!problem_) return;
        if (Status s = encoder_->writeAudio(samples, count); !s) problem_ = s;
    });
    observer_ = NSRunLoop::mainRunLoop()->addEndOfTurnObserver([this] { turnEnded(); });
    wallStart_ = lastProgress_ = std::chrono::steady_clock::now();
}

// Both callbacks capture `this`, so they are removed before the members they use are destroyed.
VideoRecorder::~VideoRecorder() {
    NSRunLoop::mainRunLoop()->removeEndOfTurnObserver(observer_);
    audio::AudioDevice::shared().microphone().removeListener(listener_);
}

void VideoRecorder::turnEnded() {
    encodeUntil(clockNow());
    held_ = capture_();
    heldDrawn_ = false;
}

void VideoRecorder::catchUp() {
    audio::AudioDevice::shared().microphone().advanceToNow();
    turnEnded();
}

void VideoRecorder::encodeUntil(double clockTime) {
    if (!problem_) return;
    // Frame n is due at start + n / fps; it is encoded once the clock has passed that time.
    const double due = (clockTime - startTime_) * options_.fps;
    bool wrote = false;
    // At 50 fps and 0.1 s after the start, 5 frames are due and 0 to 4 are written. Frame 5 falls
    // exactly on this instant and waits, to show the screen as this turn leaves it. The margin
    // keeps rounding errors from letting it out early.
    while (double(encoder_->frames()) < due - 1e-6) {
        // Draws on the first pass only; later passes send the same picture again.
        drawHeld();
        if (!problem_) return;
        if (Status s = encoder_->writeFrame(converter_->picture()); !s) {
            problem_ = s;
            return;
        }
        wrote = true;
    }
    if (wrote && options_.progress) showProgress(false);
}

void VideoRecorder::drawHeld() {
    if (heldDrawn_ || !problem_) return;
    // Drawn and converted only where the screen changed since the last frame.
    render::Status r = renderer_.render(held_);
    heldDrawn_ = true;
    // A render error counts only when there are no pixels at all; otherwise the picture is used as
    // drawn.
    if (!r.ok() && renderer_.pixels() == nullptr) {
        problem_ = Error{"video " + options_.path + ": " + r.error()};
        return;
    }
    if (Status c = converter_->update(renderer_); !c)
        problem_ = Error{"video " + options_.path + ": " + c.error()};
}

Status VideoRecorder::stop() {
    catchUp();
    if (!problem_) return problem_;
    Status s = encoder_->finish();
    if (options_.progress) showProgress(true);
    return s;
}

void VideoRecorder::showProgress(bool last) {
    auto now = std::chrono::steady_clock::now();
    // Wall time limits the line to five updates a second, however fast the virtual clock runs.
    if (!last && now - lastProgress_ < std::chrono::milliseconds(200)) return;
    lastProgress_ = now;
    const double wall = std::chrono::duration<double>(now - wallStart_).count();
    // Ten seconds recorded in two seconds of wall time show as 5.0x.
    const double speed = wall > 0 ? seconds() / wall : 0;
    char percent[16] = "";
    if (options_.expectedSeconds > 0)
        std::snprintf(percent, sizeof percent, "%3.0f%%  ",
                      std::min(100.0, 100 * seconds() / options_.expectedSeconds));
    // The carriage return rewrites the line in place, and the trailing spaces cover the end of a
    // slightly longer one.
    std::fprintf(stderr, "\rvideo %s  %s%lld frames  %.1fx real time%s", options_.path.c_str(),
                 percent, static_cast<long long>(frames()), speed, last ? "\n" : "   ");
    std::fflush(stderr);
}

} // namespace sim
