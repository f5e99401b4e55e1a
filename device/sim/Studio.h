// The simulator's own side of the screen, beside the phone: the caption it draws over the
// screen, the video it is recording and the contact sheet it is collecting. The `video`,
// `caption` and `sheet` commands act on it, and so do the window's keys.
//
// One studio belongs to one simulator, which makes it and owns it (`Simulator::studio()`). Only a
// recording that was
// stopped (by `video stop`, or by `finish()` at the end of a script that ran to its end) leaves a
// file under its name; `abandon()` drops one after a failure, with its temporary file.
#pragma once

#include "device/sim/ContactSheet.h"
#include "device/sim/ScreenScene.h"
#include "device/sim/Script.h"
#include "device/sim/VideoRecorder.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class Simulator;

class Studio {
public:
    explicit Studio(Simulator& simulator);
    ~Studio();
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    // What the screen shows now, with the studio's overlay.
    [[nodiscard]] render::Scene scene() const;
    Overlay& overlay() { return overlay_; }
    [[nodiscard]] const Overlay& overlay() const { return overlay_; }
    // Something the live window shows over the phone's own screen (the Settings app), drawn
    // under the overlay; empty for none.
    void setScreenExtension(std::function<void(render::Scene&)> extend) {
        extend_ = std::move(extend);
    }

    // ---- Video ----
    // A progress line while recording (on for a terminal unless quiet; off in the live window).
    void setProgress(bool on) { progress_ = on; }
    // Throws the command's error when a recording runs already or the file cannot be made.
    void startVideo(const Command& c, const std::string& path, int fps);
    // Completes the recording; a failure is the command's error.
    void stopVideo(const Command& c);
    [[nodiscard]] VideoRecorder* video() const { return video_.get(); }
    // After every command: the recorder catches up with the clock; a failure inside a turn stops
    // the recording and is reported here as a ScriptError. A memo that could not start (its log
    // line) shows in the caption, "Memo not started: REASON", until a memo starts.
    void afterCommand();
    // The end of a script that ran to its end: a recording still open is completed.
    foundation::Status finish();
    // The end of a run that failed: a recording still open is dropped with its temporary file.
    // Call it while the host still exists (before the simulator goes), as the recorder draws
    // the screen at the end of every turn, and the host's shutdown runs turns.
    void abandon() { video_.reset(); }

    // The length each `video start` of a script will record (its commands' waits, presses and
    // drags up to the next `video stop`), for the progress line's percentage. Reads the script
    // through and rewinds it.
    void planVideoLengths(ScriptReader& script);

    ContactSheet& sheet() { return sheet_; }

    // The screen now, with the caption: the one frame that snapshots, the contact sheet, the
    // window and the video show, drawn by the studio's one renderer. While a video records it is
    // the video's own picture of this instant (the one its next frame hands the encoder), drawn
    // once for both.
    [[nodiscard]] const render::Renderer& frame();
    // The renderer itself (the window draws its help panel with it, over the frame).
    [[nodiscard]] render::Renderer& renderer() { return renderer_; }

private:
    Simulator& simulator_;
    Overlay overlay_;
    std::function<void(render::Scene&)> extend_;
    render::Renderer renderer_; // before video_: the recorder draws with it
    std::unique_ptr<VideoRecorder> video_;
    bool progress_ = false;
    std::map<std::pair<std::string, int>, double> plannedSeconds_;
    ContactSheet sheet_;
    // The caption for memos that could not start: the log lines read so far, and the caption the
    // failure replaced (to put back when a memo starts).
    void captionMemoStartFailures();
    std::size_t memoLogLinesSeen_ = 0;
    std::optional<std::string> captionBeforeMemoFailure_;
};

// Registers `video`, `caption` and `sheet` with the simulator.
void installVideoCommands(Simulator& simulator);

} // namespace sim
