// The real SDL window under a virtual X server: it opens, its snapshot key writes a PNG of the
// lock screen, and `quit` ends it with status 0. Skipped where Xvfb is not installed.
#include "tests/device/sim/SimTool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

TEST(WindowUnderXvfb, OpensTakesASnapshotAndQuits) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    simtest::SimTool tool;
    tool.write("s.txt", "wait 500ms\nkey s\nquit\n");
    // Under the sanitizers, the system libraries' own leaks are set aside: the suite's
    // suppressions and the window's (window_leaks.supp), with full stacks so that they find the
    // libraries' frames. SDL draws in software, as Xvfb has no GPU.
    std::string suppressions;
    for (const char* file : {"/scripts/lsan.supp", "/tests/device/sim/window_leaks.supp"}) {
        std::ifstream in(std::string(ONDALINE_SOURCE_DIR) + file);
        suppressions.append(std::istreambuf_iterator<char>(in), {});
        suppressions += '\n';
    }
    tool.write("lsan.supp", suppressions);
    auto r = tool.run("window --mic tone 440 -20 --form bars --script s.txt",
                      "ASAN_OPTIONS=${ASAN_OPTIONS:-}:fast_unwind_on_malloc=0 "
                      "LSAN_OPTIONS=suppressions=" +
                          tool.file("lsan.supp").string() +
                          " SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software xvfb-run -a -s "
                          "'-screen 0 1024x768x24'");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("snapshot (ondaline-[0-9-]+\\.png)")))
        << r.out;
    const auto [w, h] = simtest::pngSize(tool.file(m[1]));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 1136);
}
