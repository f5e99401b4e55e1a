/*
 * Builds the scene the screen shows, records at most one video of it at a time, and turns memo
 * failures found in the system log into captions. planVideoLengths() has to run before the
 * script's commands do, as startVideo() looks its length up by file and line. After a command,
 * afterCommand() updates the caption before the recorder catches up. The recorder calls back into
 * scene() and draws with renderer_, so it must not outlive the studio.
 */
#include "device/sim/Studio.h"

#include "device/sim/Simulator.h"
#include "platform/foundation/SystemLog.h"

#include <algorithm>
#include <optional>
#include <unistd.h>

namespace sim {

namespace {

// The virtual time a command takes, as far as it can be read from its words.
double commandSeconds(const Command& c) {
    // A duration that cannot be read counts as 0 here: an estimate for the progress line must not
    // fail the script.
    try {
        if (c.name == "wait") return c.duration(0);
        if (c.name == "press" && c.size() == 3) return c.duration(2);
        if (c.name == "drag" && c.size() == 5) return c.duration(4);
        if (c.name == "tap") return 0.05;
    } catch (const ScriptError&) {
    }
    return 0;
}

} // namespace

Studio::Studio(Simulator& simulator) : simulator_(simulator) {
    progress_ = !simulator.options().quiet && isatty(STDERR_FILENO);
}

Studio::~Studio() = default;

render::Scene Studio::scene() const {
    if (!extend_) return screenScene(simulator_.host(), overlay_);
    // The overlay is left out of the phone's scene here, because its caption would end up under
    // whatever extend_ adds; the caption goes in last instead.
    render::Scene scene = screenScene(simulator_.host());
    extend_(scene);
    if (!overlay_.caption.empty()) scene.roots.push_back(captionNode(overlay_.caption, scene.size));
    return scene;
}

void Studio::startVideo(const Command& c, const std::string& path, int fps) {
    if (video_) throw c.error("a video is being recorded already (to '" + video_->path() + "')");
    VideoRecorder::Options options;
    options.path = path;
    options.fps = fps;
    options.progress = progress_;
    if (auto it = plannedSeconds_.find({c.fileName(), c.line}); it != plannedSeconds_.end())
        options.expectedSeconds = it->second;
    auto recorder = VideoRecorder::start(
        options, [this] { return scene(); }, renderer_);
    if (!recorder) throw c.error(recorder.error());
    video_ = std::move(*recorder);
}

void Studio::stopVideo(const Command& c) {
    if (!video_) throw c.error("no video is being recorded");
    // Moving the recorder out first leaves video_ empty even when stop() fails, so a later `video
    // start` is not refused.
    std::unique_ptr<VideoRecorder> video = std::move(video_);
    if (foundation::Status s = video->stop(); !s) throw c.error(s.error());
}

void Studio::captionMemoStartFailures() {
    const foundation::SystemLog& log = foundation::SystemLog::shared();
    // Lines are counted from the log's beginning, dropped ones included. With 100 dropped and 20
    // kept, total is 120; if 110 were seen, reading resumes at index 10.
    const std::size_t total = log.droppedLines() + log.lines().size();
    if (total < memoLogLinesSeen_) memoLogLinesSeen_ = log.droppedLines(); // the log was cleared
    const std::size_t first = std::max(memoLogLinesSeen_, log.droppedLines());
    for (std::size_t i = first - log.droppedLines(); i < log.lines().size(); ++i) {
        const std::string& text = log.lines()[i].text;
        static const std::string failed = "Could not start the memo: ";
        if (text.rfind(failed, 0) == 0) {
            // Saved at the first failure only: a second one in a row would otherwise save the
            // first one's message as the caption to restore.
            if (!captionBeforeMemoFailure_) captionBeforeMemoFailure_ = overlay_.caption;
            // The reason's last clause ("No space left on device"), not the paths before it.
            const std::size_t clause = text.rfind(": ");
            // The prefix itself ends in ": ", so a match is certain, and a reason without a colon
            // is shown whole.
            overlay_.caption = "Memo not started: " + text.substr(clause + 2);
        } else if (text == "Starting Memo..." && captionBeforeMemoFailure_) {
            overlay_.caption = *captionBeforeMemoFailure_;
            captionBeforeMemoFailure_.reset();
        }
    }
    memoLogLinesSeen_ = total;
}

void Studio::afterCommand() {
    captionMemoStartFailures();
    if (!video_) return;
    video_->catchUp();
    // problem() is a status that is true while all is well. Otherwise its message is taken before
    // the recorder is destroyed.
    if (video_->problem()) return;
    const std::string message = video_->problem().error();
    video_.reset();
    throw ScriptError(message);
}

foundation::Status Studio::finish() {
    if (!video_) return {};
    std::unique_ptr<VideoRecorder> video = std::move(video_);
    return video->stop();
}

void Studio::planVideoLengths(ScriptReader& script) {
    std::optional<std::pair<std::string, int>> start; // the open `video start`
    double seconds = 0;
    for (Command c; script.next(c);) {
        const bool isStart = c.name == "video" && c.size() >= 1 && c.text(0) == "start";
        const bool isStop = c.name == "video" && c.size() >= 1 && c.text(0) == "stop";
        // A second `video start` closes the count as `video stop` does, so no recording is
        // credited with another's time.
        if (start && (isStart || isStop)) {
            plannedSeconds_[*start] = seconds;
            start.reset();
        }
        if (isStart) {
            start.emplace(c.fileName(), c.line);
            seconds = 0;
        } else if (start) {
            seconds += commandSeconds(c);
        }
    }
    if (start) plannedSeconds_[*start] = seconds;
    script.rewind();
}

const render::Renderer& Studio::frame() {
    if (video_) {
        // The recording catches up to now and holds the screen as it is, drawn.
        video_->catchUp();
        video_->drawHeld();
        // Recorder and studio share renderer_, so its pixels are the picture just drawn. After a
        // recorder failure the screen is rendered afresh below.
        if (video_->problem() && renderer_.pixels()) return renderer_;
    }
    foundation::Status s = renderer_.render(scene());
    (void)s; // a wallpaper that cannot be read is drawn as its colour, and was reported at
             // 'wallpaper'
    return renderer_;
}

} // namespace sim
