// The real SDL window under a virtual X server: it opens, its snapshot key writes a PNG of the
// lock screen, and `quit` ends it with status 0. Skipped where Xvfb is not installed.
#include "tests/device/sim/SimTool.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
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

// A person's session in the window, driven with xdotool (skipped where it is not installed): a
// press held in the middle third turns the bars red, letting go shows the save prompt, the typed
// name replaces the default, a click on "Yes" keeps the memo under that name, and quit exits 0.
TEST(WindowUnderXvfb, AHeldPressRecordsAndYesKeepsTheTypedName) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") !=
        0)
        GTEST_SKIP() << "no xvfb-run or xdotool";
    simtest::SimTool tool;
    // The program's console is a FIFO the script writes to; the mouse and the keyboard go
    // through the X server. Places are fractions of the window, which fits the phone's screen
    // into the 1024 × 768 desktop.
    tool.write("drive.sh",
               "set -u\n"
               "mkfifo console\n"
               "\"$@\" <console &\n"
               "pid=$!\n"
               "exec 3>console\n"
               "for i in $(seq 50); do w=$(xdotool search --pid $pid 2>/dev/null | tail -1); "
               "[ -n \"$w\" ] && break; sleep 0.2; done\n"
               "sleep 1.5\n"
               "eval $(xdotool getwindowgeometry --shell $w)\n"
               "xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) mousedown 1\n"
               "sleep 1.5\n"
               "echo 'dump held.json' >&3\n"
               "sleep 0.8\n"
               "xdotool mouseup 1\n"
               "sleep 1\n"
               "echo 'dump prompt.json' >&3\n"
               "for i in $(seq 11); do xdotool key BackSpace; done\n"
               "xdotool type --delay 40 Groceries\n"
               "sleep 0.8\n"
               "xdotool mousemove $((X + WIDTH * 506 / 1000)) $((Y + HEIGHT * 582 / 1000)) click 1\n"
               "sleep 1\n"
               "echo 'dump saved.json' >&3\n"
               "sleep 0.5\n"
               "xdotool key q\n"
               "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done\n"
               "if kill -0 $pid 2>/dev/null; then kill -9 $pid; echo 'quit did not end it' >&2; "
               "exit 1; fi\n"
               "wait $pid\n");
    // Under the sanitizers leaks are not looked for here (the window's first test does): their
    // slow unwinding, which the system libraries' suppressions need, can deadlock with the
    // software OpenGL's code generator, which the X server's visuals bring in.
    auto r = tool.run("window --mic tone 440 -20 --form bars --root root",
                      "ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 SDL_AUDIODRIVER=dummy "
                      "SDL_RENDER_DRIVER=software xvfb-run -a -s '-screen 0 1024x768x24' "
                      "bash drive.sh");
    ASSERT_EQ(r.exitCode, 0) << r.errors;

    auto bars = [&](const std::string& dumpFile) {
        std::vector<nlohmann::json> colours;
        const auto state = nlohmann::json::parse(tool.read(dumpFile));
        std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& v) {
            if (v.is_null()) return;
            if (v.contains("ivar") && v["ivar"] == "_foregroundLockView")
                for (const auto& bar : v["subviews"])
                    colours.push_back(bar["backgroundColor"]);
            for (const auto& s : v["subviews"])
                find(s);
        };
        find(state["views"]);
        return colours;
    };
    const auto held = bars("held.json");
    ASSERT_EQ(held.size(), 13u);
    for (const auto& c : held)
        EXPECT_EQ(c, nlohmann::json::array({1.0, 0.0, 0.0, 1.0})) << "red while the press is held";
    const auto prompt = nlohmann::json::parse(tool.read("prompt.json"));
    ASSERT_EQ(prompt["alerts"].size(), 1u);
    EXPECT_EQ(prompt["alerts"][0]["title"], "Save Recording?");
    EXPECT_TRUE(nlohmann::json::parse(tool.read("saved.json"))["alerts"].empty());
    EXPECT_TRUE(std::filesystem::exists(
        tool.file("root/var/mobile/Library/Ondaline/timers/recordings/Groceries.m4a")));
}
