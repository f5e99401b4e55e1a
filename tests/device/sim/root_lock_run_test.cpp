// One process per device root: while a live phone runs on a root, every other process that would
// use it (a script, another window, an install) exits 1 at once naming the process that holds it;
// once the holder is gone, however it ended, the root is free again. And the live phone's console
// with a line too long to keep.
#include "tests/device/sim/LivePhone.h"
#include "tests/device/sim/SimTool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using simtest::LivePhone;
using simtest::SimTool;

namespace {

// Waits up to 20 s for the live phone's standard output to hold `text` (its readiness line).
bool printed(const SimTool& tool, const std::string& text) {
    for (int i = 0; i < 1000; ++i) {
        if (tool.read("live-out.txt").find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

TEST(DeviceRootLock, ASecondProcessOnTheRootIsRefusedUntilTheFirstIsGone) {
    SimTool tool;
    tool.write("script.txt", "boot\nwait 1s\n");
    const std::string root = tool.file("root").string();
    pid_t holder = 0;
    {
        LivePhone phone(tool.dir(), root);
        holder = phone.pid();
        phone.type("help\n"); // answered once the phone runs, and so holds its root
        ASSERT_TRUE(printed(tool, "Console: type any script command")) << tool.read("live-err.txt");
        const std::string message =
            "the device root " + root + " is in use by process " + std::to_string(holder);
        for (const std::string args : {"run script.txt --quiet --root ",
                                       "window --headless --seconds 1 --mic silence --root ",
                                       "install lib/none.deb --root "}) {
            const auto r = tool.run(args + root);
            EXPECT_EQ(r.exitCode, 1) << args << "\n" << r.errors;
            EXPECT_NE(r.errors.find(message), std::string::npos) << args << "\n" << r.errors;
        }
        const int status = phone.end(true); // a SIGKILL leaves no lock behind
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    const auto after = tool.run("run script.txt --quiet --root " + root);
    EXPECT_EQ(after.exitCode, 0) << after.errors;
}

// The live console keeps at most 64 KiB of a line: a longer one is reported by its number, not
// run, and the console goes on with the next.
TEST(LiveConsole, ALineOver64KiBIsReportedAndTheNextRuns) {
    SimTool tool;
    LivePhone phone(tool.dir());
    phone.type("# " + std::string(4 * 1024 * 1024, 'x') + "\nhelp\nquit\n");
    ASSERT_TRUE(printed(tool, "Console: type any script command")) << tool.read("live-err.txt");
    const int status = phone.end(false);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << tool.read("live-err.txt");
    EXPECT_NE(tool.read("live-err.txt").find("console:1: the line is longer than 64 KiB; it was "
                                             "not run"),
              std::string::npos)
        << tool.read("live-err.txt");
}
