// `ondaline-sim window --headless`: the live pipeline on the system clock, its console on
// standard input, its keys as script lines, and the clear failures of its bad input.
#include "tests/device/sim/SimTool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using simtest::SimTool;

namespace {

const char* kLive = "window --headless --mic tone 440 -20 --form bars";

nlohmann::json readJson(const SimTool& tool, const std::string& name) {
    return nlohmann::json::parse(tool.read(name));
}

} // namespace

// The visualizer runs live: after a real second the bars stand at the tone's level, and the
// session ends by itself after --seconds with status 0.
TEST(LiveHeadless, RunsTheVisualizerOnTheSystemClockForItsSeconds) {
    SimTool tool;
    tool.write("s.txt", "wait 1s\ndump live.json\n");
    auto r = tool.run(std::string(kLive) + " --seconds 0.5 --script s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    auto state = readJson(tool, "live.json");
    EXPECT_GT(state["time"].get<double>(), 0.9);
    std::size_t views = 0;
    std::function<void(const nlohmann::json&)> count = [&](const nlohmann::json& v) {
        if (v.is_null()) return;
        if (v.contains("ivar") && v["ivar"] == "_foregroundLockView") views = v["subviews"].size();
        for (const auto& s : v["subviews"])
            count(s);
    };
    count(state["views"]);
    EXPECT_EQ(views, 13u) << "the bars form's thirteen elements";
}

// Console lines run while the phone runs; a bad one is reported and the session goes on.
TEST(LiveHeadless, TheConsoleRunsScriptCommands) {
    SimTool tool;
    auto r = tool.run(kLive, "", "bogus\nkey l\ndump off.json\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.errors.find("console:1: unknown command 'bogus'"), std::string::npos) << r.errors;
    EXPECT_EQ(readJson(tool, "off.json")["display"], "off") << "the l key is the lock button";
}

// The Settings key and the console's `settings` commands move the one Settings app.
TEST(LiveHeadless, TheSettingsKeyAndTheConsoleShareTheSettingsApp) {
    SimTool tool;
    auto r = tool.run(kLive, "", "key p\ndump opened.json\nsettings close\ndump closed.json\n"
                                 "settings open\nkey p\ndump again.json\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(readJson(tool, "opened.json")["settings"]["open"], true) << "opened by the key";
    EXPECT_FALSE(readJson(tool, "opened.json")["settings"]["cells"].empty());
    EXPECT_EQ(readJson(tool, "closed.json")["settings"]["open"], false) << "closed by the console";
    EXPECT_EQ(readJson(tool, "again.json")["settings"]["open"], false)
        << "opened by the console, closed by the key";
}

TEST(LiveHeadless, BadInputIsOneClearMessageAndAFailure) {
    struct Case {
        const char* args;
        const char* script; // for --script s.txt, or null
        const char* message;
    };
    const Case cases[] = {
        {"window --headless --mic file missing.m4a", nullptr, "no such file 'missing.m4a'"},
        {"window --headless --mic file notaudio.m4a", nullptr, "notaudio.m4a"},
        {"window --headless --mic tone 440 -20 --script s.txt", "key zz\n",
         "s.txt:1: unknown key 'zz'"},
        {"window --headless --mic tone 440 -20 --script s.txt", "clock 2026-01-01T00:00:00Z\n",
         "the window runs on the system clock"},
        {"window --headless --mic tone 440 -20 --script nothere.txt", nullptr, "nothere.txt"},
    };
    for (const Case& c : cases) {
        SimTool tool;
        tool.write("notaudio.m4a", "this is not an audio file");
        if (c.script) tool.write("s.txt", c.script);
        auto r = tool.run(std::string(c.args) + " --seconds 5");
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.args << ": " << r.errors;
    }
}

TEST(LiveWindow, WithoutADisplayTheWindowSaysSoAndFails) {
    SimTool tool;
    auto r = tool.run("window --mic tone 440 -20 --seconds 1", "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errors.find("ondaline-sim window: cannot open a window"), std::string::npos)
        << r.errors;
}
