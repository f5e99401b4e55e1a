// `video start FILE` over a file that is already there: the recording goes to a temporary name
// beside it and takes the name only at `video stop`, so the old file stays until then, and for
// good when the recording does not complete.
#include "tests/device/sim/LivePhone.h"
#include "tests/device/sim/SimTool.h"
#include "tests/support/Mp4Boxes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

using simtest::SimTool;
using testsupport::indexInFront;

namespace {

// Whatever is left beside the video: a temporary file that was not renamed or removed.
std::vector<std::string> leftovers(const SimTool& tool) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tool.dir()))
        if (e.path().filename().string().find(".recording-") != std::string::npos)
            names.push_back(e.path().filename().string());
    return names;
}

} // namespace

TEST(VideoFile, AVideoOverAnExistingFileReplacesItOnlyWhenStopped) {
    struct Case {
        const char* what;
        const char* end; // the script's lines after a second of recording
        int exitCode;
        bool replaced;
    };
    const Case cases[] = {
        {"stopped", "video stop\n", 0, true},
        {"the end of a script that ran", "", 0, true},
        {"a script error while recording", "tap-button NoSuchButton\n", 2, false},
    };
    for (const Case& c : cases) {
        SimTool tool;
        tool.write("clip.mp4", "the old video");
        tool.write("script.txt",
                   std::string("boot\nvideo start clip.mp4 10\nwait 1s\n") + c.end + "wait 1s\n");
        const auto r = tool.run("run script.txt --quiet");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.errors;
        EXPECT_TRUE(leftovers(tool).empty()) << c.what;
        if (!c.replaced) {
            EXPECT_EQ(tool.read("clip.mp4"), "the old video") << c.what;
            continue;
        }
        EXPECT_TRUE(indexInFront(tool.file("clip.mp4"))) << c.what;
        // Made as any new file is: with the process's creation mask, not a temporary's 0600.
        struct stat st {};
        ASSERT_EQ(::stat(tool.file("clip.mp4").c_str(), &st), 0);
        const mode_t mask = ::umask(022);
        ::umask(mask);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << c.what;
    }
}

// A video whose stop fails (here its rewrite with the index in front cannot be made: a folder
// holds the name that rewrite writes to) leaves the old file as it was, and says where the
// recording that plays was kept.
TEST(VideoFile, AStopThatFailsLeavesTheOldFile) {
    SimTool tool;
    tool.write("clip.mp4", "the old video");
    simtest::LivePhone phone(tool.dir());
    phone.type("video start clip.mp4 10\nwait 300ms\n");
    std::filesystem::path recording;
    for (int i = 0; i < 1000 && recording.empty(); ++i) {
        const auto names = leftovers(tool);
        if (!names.empty()) recording = tool.file(names.front());
        else std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(recording.empty()) << tool.read("live-err.txt");
    EXPECT_EQ(tool.read("clip.mp4"), "the old video") << "while it records";
    std::filesystem::create_directory(recording.parent_path() /
                                      ("." + recording.filename().string() + ".part"));
    phone.type("video stop\nquit\n");
    const int status = phone.end(false);
    EXPECT_TRUE(WIFEXITED(status)) << tool.read("live-err.txt");
    const std::string errors = tool.read("live-err.txt");
    EXPECT_EQ(tool.read("clip.mp4"), "the old video") << errors;
    EXPECT_NE(errors.find("clip.mp4 is as it was; the recording is kept as " +
                          recording.filename().string()),
              std::string::npos)
        << errors;
    EXPECT_GT(std::filesystem::file_size(recording), 1000u) << "the fragmented recording stays";
}
