// The live phone (`ondaline-sim window --headless`) killed with SIGKILL while it records a memo
// and a video: both files play up to shortly before the kill. Stopped normally instead, both are
// ordinary MP4 files with the index in front.
#include "tests/device/sim/SimTool.h"
#include "tests/support/Mp4Boxes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using simtest::SimTool;

namespace {

const char* kScratchMemo = "root/var/mobile/Library/Ondaline/timers/recordings/a.m4a";

// `ondaline-sim window --headless` running in the tool's folder with its console on a pipe.
class LivePhone {
public:
    explicit LivePhone(const SimTool& tool) {
        int console[2];
        if (pipe(console) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            dup2(console[0], STDIN_FILENO);
            close(console[0]);
            close(console[1]);
            if (chdir(tool.dir().c_str()) != 0) _exit(127);
            const int out = open("live-out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open("live-err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            const std::string sim = std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim";
            execl(sim.c_str(), sim.c_str(), "window", "--headless", "--mic", "tone", "440", "-20",
                  "--root", "root", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(console[0]);
        console_ = console[1];
    }
    ~LivePhone() {
        if (console_ >= 0) close(console_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    LivePhone(const LivePhone&) = delete;
    LivePhone& operator=(const LivePhone&) = delete;

    void type(const std::string& lines) const {
        if (write(console_, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size()))
            throw std::runtime_error("console write");
    }
    // Waits for the phone to end by itself (after `quit`), or kills it; its wait status.
    int end(bool kill9) {
        if (kill9) kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int console_ = -1;
};

// Waits up to 20 s for every file to exist.
bool appear(const SimTool& tool, std::initializer_list<const char*> names) {
    for (int i = 0; i < 400; ++i) {
        bool all = true;
        for (const char* name : names)
            all = all && std::filesystem::exists(tool.file(name));
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Seconds of audio that decode, and of video frames at 50 frames a second.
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
           50;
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
    LivePhone doomed(killed), calm(stopped);
    const std::string start = "pref visualizer true\nrespring\nwait 500ms\n"
                              "video start clip.mp4 50\ntouch down 160 284\n";
    doomed.type(start);
    calm.type(start);
    ASSERT_TRUE(appear(killed, {"clip.mp4", kScratchMemo})) << killed.read("live-err.txt");
    ASSERT_TRUE(appear(stopped, {"clip.mp4", kScratchMemo})) << stopped.read("live-err.txt");
    const auto began = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    calm.type("touch up\nvideo stop\nquit\n");
    std::this_thread::sleep_until(began + std::chrono::seconds(5));

    const int status = doomed.end(true);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_GE(audioSeconds(killed.file(kScratchMemo)), 3.2) << "the memo, up to the kill";
    EXPECT_GE(videoSeconds(killed.file("clip.mp4")), 3.5) << "the video, up to the kill";
    EXPECT_GE(audioSeconds(killed.file("clip.mp4")), 3.5) << "the video's sound";

    const int calmStatus = calm.end(false);
    ASSERT_TRUE(WIFEXITED(calmStatus) && WEXITSTATUS(calmStatus) == 0)
        << stopped.read("live-err.txt");
    for (const char* name : {kScratchMemo, "clip.mp4"}) {
        const auto file = stopped.file(name);
        EXPECT_TRUE(indexInFront(file)) << name;
        // The header states the length: ffprobe reads it without scanning the packets.
        const double stated = std::strtod(simtest::probe(file, "format", "duration").c_str(), nullptr);
        EXPECT_GT(stated, 1.0) << name;
        EXPECT_LT(stated, 3.5) << name;
    }
    EXPECT_NEAR(videoSeconds(stopped.file("clip.mp4")),
                std::strtod(simtest::probe(stopped.file("clip.mp4"), "format", "duration").c_str(),
                            nullptr),
                0.1);
}
