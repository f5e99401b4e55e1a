// SIGINT and SIGTERM end the phone as `quit` and a script's end do: during a held memo and a
// video, `run` and `window --headless` complete both files (the index in front, no fragments)
// and exit 128 + the signal; a temporary device root is removed. Each child says when it is
// ready (a dump written, the console's help printed); no test waits a fixed time.
#include "tests/device/sim/LivePhone.h"
#include "tests/device/sim/SimTool.h"
#include "tests/support/Mp4Boxes.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <thread>

using simtest::LivePhone;
using simtest::SimTool;
using testsupport::indexInFront;

namespace {

const char* kMemo = "root/var/mobile/Library/Ondaline/timers/recordings/a.m4a";

// The lit lock screen with the visualizer, a video and a held memo.
const char* kStart = "pref visualizer true\nrespring\nwait 500ms\nvideo start clip.mp4 10\n"
                     "touch down 160 284\nwait 1s\n";

double audioSeconds(const std::filesystem::path& file) {
    const std::string pcm = testsupport::capture("ffmpeg -v quiet -i '" + file.string() +
                                                 "' -map 0:a:0 -ac 1 -ar 8000 -f s16le -");
    return static_cast<double>(pcm.size()) / (2 * 8000);
}

// Waits up to 30 s for `ready()`.
bool waitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 1500; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

TEST(Signals, EndThePhoneWithItsMemoAndVideoCompletedAndItsTemporaryRootRemoved) {
    struct Case {
        const char* what;
        bool live; // window --headless; else run
        int signal;
        bool temporaryRoot;
    };
    const Case cases[] = {
        {"run, SIGINT", false, SIGINT, false},
        {"run, SIGTERM, temporary root", false, SIGTERM, true},
        {"window, SIGTERM", true, SIGTERM, false},
        {"window, SIGINT, temporary root", true, SIGINT, true},
    };
    // All at once, so the suite waits for the slowest only.
    struct Child {
        std::unique_ptr<SimTool> tool = std::make_unique<SimTool>();
        std::unique_ptr<LivePhone> phone;
    };
    std::vector<Child> children(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SimTool& tool = *children[i].tool;
        std::filesystem::create_directory(tool.file("tmp"));
        std::vector<std::string> args;
        if (c.live) {
            args = {"window", "--headless", "--mic", "tone", "440", "-20"};
        } else {
            // The dump says the memo and the video run; the day's wait is still going.
            tool.write("script.txt", std::string("mic tone 440 -20\nboot\n") + kStart +
                                         "dump ready.json\nwait 86400s\n");
            args = {"run", "script.txt", "--quiet"};
        }
        if (!c.temporaryRoot) args.insert(args.end(), {"--root", "root"});
        children[i].phone = std::make_unique<LivePhone>(
            tool.dir(), args, std::vector<std::string>{"TMPDIR=" + tool.file("tmp").string()});
        if (c.live) children[i].phone->type(std::string(kStart) + "help\n");
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SimTool& tool = *children[i].tool;
        ASSERT_TRUE(waitFor([&] {
            return c.live ? tool.read("live-out.txt").find("Console:") != std::string::npos
                          : std::filesystem::exists(tool.file("ready.json"));
        })) << c.what << "\n" << tool.read("live-err.txt");
        children[i].phone->signal(c.signal);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SimTool& tool = *children[i].tool;
        const int status = children[i].phone->end(false);
        ASSERT_TRUE(WIFEXITED(status)) << c.what << "\n" << tool.read("live-err.txt");
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << c.what << "\n" << tool.read("live-err.txt");
        EXPECT_TRUE(indexInFront(tool.file("clip.mp4"))) << c.what;
        EXPECT_GT(audioSeconds(tool.file("clip.mp4")), 0.5) << c.what;
        if (c.temporaryRoot) {
            EXPECT_TRUE(std::filesystem::is_empty(tool.file("tmp"))) << c.what << ": root left";
        } else {
            EXPECT_TRUE(indexInFront(tool.file(kMemo))) << c.what;
            EXPECT_GT(audioSeconds(tool.file(kMemo)), 0.5) << c.what;
        }
    }
}
