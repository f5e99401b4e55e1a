// The live phone (`ondaline-sim window --headless`) killed with SIGKILL while it records a memo
// and a video: both files play up to shortly before the kill (the video under the temporary name
// it records to). Stopped normally instead, both are ordinary MP4 files with the index in front.
#include "tests/device/sim/LivePhone.h"
#include "tests/device/sim/SimTool.h"
#include "tests/support/Mp4Boxes.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <thread>

using simtest::LivePhone;
using simtest::SimTool;

namespace {

const char* kScratchMemo = "root/var/mobile/Library/Ondaline/timers/recordings/a.m4a";

// The file a video to `name` records into until it is stopped: ".clip.recording-XXXXXX.mp4"
// beside "clip.mp4"; empty when there is none.
std::filesystem::path recordingOf(const SimTool& tool, const std::string& name) {
    const std::filesystem::path file(name);
    const std::string prefix = "." + file.stem().string() + ".recording-";
    for (const auto& entry : std::filesystem::directory_iterator(tool.dir()))
        if (entry.path().filename().string().starts_with(prefix)) return entry.path();
    return {};
}

// Waits up to 20 s for every file to exist, and for the video being recorded.
bool appear(const SimTool& tool, std::initializer_list<const char*> names) {
    for (int i = 0; i < 400; ++i) {
        bool all = !recordingOf(tool, "clip.mp4").empty();
        for (const char* name : names)
            all = all && std::filesystem::exists(tool.file(name));
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The videos' frame rate: low, so that two live phones encoding at once keep up on a small
// machine.
constexpr int kFps = 25;

// Seconds of audio that decode, and of video frames at kFps.
double audioSeconds(const std::filesystem::path& file) {
    const std::string pcm = testsupport::capture("ffmpeg -v quiet -i '" + file.string() +
                                                 "' -map 0:a:0 -ac 1 -ar 8000 -f s16le -");
    return static_cast<double>(pcm.size()) / (2 * 8000);
}
double videoSeconds(const std::filesystem::path& file) {
    return std::strtod(testsupport::capture("ffprobe -v quiet -select_streams v:0 -count_frames "
                                            "-show_entries stream=nb_read_frames -of csv=p=0 '" +
                                            file.string() + "'")
                           .c_str(),
                       nullptr) /
           kFps;
}

bool indexInFront(const std::filesystem::path& file) {
    const auto boxes = testsupport::mp4Boxes(file);
    return boxes.size() >= 3 && boxes[0] == "ftyp" && boxes[1] == "moov" &&
           std::find(boxes.begin(), boxes.end(), "mdat") != boxes.end() &&
           std::find(boxes.begin(), boxes.end(), "moof") == boxes.end();
}

} // namespace

// Two phones side by side, so the suite waits five seconds once: one killed after five seconds
// of a held memo and a video, one whose memo and video end normally after two.
TEST(CrashSafeRecording, AKilledPhoneLeavesPlayableFilesAndAStoppedOneOrdinaryOnes) {
    SimTool killed, stopped;
    LivePhone doomed(killed.dir()), calm(stopped.dir());
    const std::string start = "pref visualizer true\nrespring\nwait 500ms\n"
                              "video start clip.mp4 " + std::to_string(kFps) +
                              "\ntouch down 160 284\n";
    doomed.type(start);
    calm.type(start);
    ASSERT_TRUE(appear(killed, {kScratchMemo})) << killed.read("live-err.txt");
    ASSERT_TRUE(appear(stopped, {kScratchMemo})) << stopped.read("live-err.txt");
    const auto began = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    calm.type("touch up\nvideo stop\nquit\n");
    std::this_thread::sleep_until(began + std::chrono::seconds(5));

    const int status = doomed.end(true);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_GE(audioSeconds(killed.file(kScratchMemo)), 3.2) << "the memo, up to the kill";
    // The video never got its name: it is kept under the one it was recorded to.
    EXPECT_FALSE(std::filesystem::exists(killed.file("clip.mp4")));
    const std::filesystem::path cut = recordingOf(killed, "clip.mp4");
    EXPECT_GE(videoSeconds(cut), 3.5) << "the video, up to the kill";
    EXPECT_GE(audioSeconds(cut), 3.5) << "the video's sound";

    const int calmStatus = calm.end(false);
    ASSERT_TRUE(WIFEXITED(calmStatus) && WEXITSTATUS(calmStatus) == 0)
        << stopped.read("live-err.txt");
    EXPECT_TRUE(recordingOf(stopped, "clip.mp4").empty()) << "renamed to its name at the stop";
    for (const char* name : {kScratchMemo, "clip.mp4"}) {
        const auto file = stopped.file(name);
        EXPECT_TRUE(indexInFront(file)) << name;
        // The header states the length: ffprobe reads it without scanning the packets.
        const double stated =
            std::strtod(simtest::probe(file, "format", "duration").c_str(), nullptr);
        EXPECT_GT(stated, 1.0) << name;
        EXPECT_LT(stated, 3.5) << name;
    }
    EXPECT_NEAR(videoSeconds(stopped.file("clip.mp4")),
                std::strtod(simtest::probe(stopped.file("clip.mp4"), "format", "duration").c_str(),
                            nullptr),
                0.1);
}
