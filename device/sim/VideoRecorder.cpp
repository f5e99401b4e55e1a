#include "device/sim/VideoRecorder.h"

#include "platform/audio/AudioDevice.h"
#include "platform/foundation/RunLoop.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace sim {

using foundation::Error;
using foundation::Status;

namespace {

double clockNow() {
    return NSRunLoop::mainRunLoop()->now();
}

// A fresh name beside `path` for the recording in progress, made as an empty file (with the
// process's creation mask, as the encoder would make it): "clip.mp4" records into
// ".clip.recording-k3x9qa.mp4", hidden, with the extension a player knows.
foundation::Expected<std::string> reserveTemporary(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string stem = file.stem().string(), extension = file.extension().string();
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device entropy;
    std::mt19937 pick(entropy());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(6, 'a');
        for (char& c : suffix)
            c = letters[pick() % (sizeof letters - 1)];
        const std::string name =
            (file.parent_path() / ("." + stem + ".recording-" + suffix + extension)).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            return Error{"video " + path + ": cannot make its temporary file " + name + ": " +
                         std::strerror(errno)};
    }
    return Error{"video " + path + ": cannot find a free temporary name beside it"};
}

// Makes what was written to `fd`'s file, or the entries of a folder, survive a power loss.
Status syncPath(const std::string& path, bool folder) {
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        return Error{"cannot write " + path + " to the disk: " + std::strerror(err)};
    }
    ::close(fd);
    return {};
}

} // namespace

foundation::Expected<std::unique_ptr<VideoRecorder>>
VideoRecorder::start(const Options& options, Capture capture, render::Renderer& renderer) {
    render::Scene first = capture();
    const int width = static_cast<int>(std::lround(first.size.width * first.scale));
    const int height = static_cast<int>(std::lround(first.size.height * first.scale));
    // The recording goes to a temporary file beside the name, renamed over it at the stop: a
    // file already there stays as it was until then, and for good if the recording fails.
    auto temporary = reserveTemporary(options.path);
    if (!temporary) return Error{temporary.error()};
    auto failed = [&](const std::string& message) -> Error {
        std::error_code ignored;
        std::filesystem::remove(*temporary, ignored);
        return Error{message};
    };
    auto encoder = VideoEncoder::create(*temporary, width, height, options.fps);
    if (!encoder) return failed(encoder.error());
    auto converter = FrameConverter::create((*encoder)->width(), (*encoder)->height());
    if (!converter) return failed("video " + options.path + ": " + converter.error());
    std::unique_ptr<VideoRecorder> recorder(
        new VideoRecorder(options, std::move(capture), renderer, std::move(*encoder)));
    recorder->temporary_ = *temporary;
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
    foundation::Status r = renderer_.render(held_);
    heldDrawn_ = true;
    if (!r.ok() && renderer_.pixels() == nullptr) {
        problem_ = Error{"video " + options_.path + ": " + r.error()};
        return;
    }
    if (Status c = converter_->update(renderer_); !c)
        problem_ = Error{"video " + options_.path + ": " + c.error()};
}

Status VideoRecorder::stop() {
    catchUp();
    const std::string unchanged =
        std::filesystem::exists(options_.path) ? "; " + options_.path + " is as it was" : "";
    if (!problem_) return Error{problem_.error() + unchanged};
    Status s = encoder_->finish();
    if (options_.progress) showProgress(true);
    std::error_code ec;
    if (!s) {
        // The encoder goes now: one that could not complete its file removes it, one whose
        // completed file could not be rewritten leaves it, fragmented and playable.
        problem_ = s;
        frames_ = encoder_->frames();
        encoder_.reset();
        const bool kept = std::filesystem::exists(temporary_, ec);
        return Error{s.error() + unchanged +
                     (kept ? "; the recording is kept as " + temporary_ : std::string())};
    }
    // On the disk before it takes the name, and the name on the disk before the stop returns.
    const std::string folder = std::filesystem::path(options_.path).parent_path().string();
    if (Status synced = syncPath(temporary_, false); !synced)
        return Error{"video " + options_.path + ": " + synced.error() + unchanged +
                     "; the recording is kept as " + temporary_};
    std::filesystem::rename(temporary_, options_.path, ec);
    if (ec)
        return Error{"video " + options_.path + ": cannot rename " + temporary_ + " to it: " +
                     ec.message() + unchanged + "; the recording is kept as " + temporary_};
    if (Status synced = syncPath(folder.empty() ? "." : folder, true); !synced)
        return Error{"video " + options_.path + ": " + synced.error()};
    return {};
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
