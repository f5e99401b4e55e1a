// `ondaline-sim window --headless`: the live pipeline on the system clock, its console on
// standard input, its keys as script lines, and the clear failures of its bad input.
#include "tests/device/sim/SimTool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using simtest::SimTool;

namespace {

const char* kLive = "window --headless --mic tone 440 -20 --form bars";

nlohmann::json readJson(const SimTool& tool, const std::string& name) {
    return nlohmann::json::parse(tool.read(name));
}

// The element views the visualizer put into the lock screen's foreground view.
std::size_t elementViews(const nlohmann::json& state) {
    std::size_t views = 0;
    std::function<void(const nlohmann::json&)> count = [&](const nlohmann::json& v) {
        if (v.is_null()) return;
        if (v.contains("ivar") && v["ivar"] == "_foregroundLockView") views = v["subviews"].size();
        for (const auto& s : v["subviews"])
            count(s);
    };
    count(state["views"]);
    return views;
}

std::size_t logCount(const nlohmann::json& state, const std::string& text) {
    std::size_t n = 0;
    for (const auto& line : state["log"])
        n += line["text"].get<std::string>().find(text) != std::string::npos;
    return n;
}

std::string cellValue(const nlohmann::json& state, const std::string& id) {
    for (const auto& cell : state["settings"]["cells"])
        if (cell["id"] == id) return cell["value"];
    return "(no cell " + id + ")";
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
    EXPECT_EQ(elementViews(state), 13u) << "the bars form's thirteen elements";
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


// A first run as a newcomer meets it: the visualizer is off (the add-on's default) and the
// window's hint says so and which key turns it on; `v` turns it on as the pane's On/Off switch
// does (the setting the pane then shows, and a respring: the add-on loads again and builds its
// bars), and the hint goes. `f` and `c` step the pane's lists, each with a respring; a second
// `v` turns the visualizer off with "Only With Music Controls", as the pane's switch does. While
// the display is off the hint says which key wakes it.
TEST(LiveHeadless, FirstRunHintsTheVisualizerAndVTurnsItOnAsThePaneDoes) {
    SimTool tool;
    auto r = tool.run("window --headless --mic tone 440 -20 --root root", "",
                      "dump first.json\nkey v\nwait 200ms\ndump on.json\n"
                      "key f\nkey c\nwait 200ms\ndump stepped.json\nsettings open\ndump pane.json\n"
                      "settings close\npref onlyMusic true\nkey v\nsettings open\ndump off.json\n"
                      "settings close\ndisplay off\nkey ?\ndump dark.json\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const auto first = readJson(tool, "first.json");
    EXPECT_EQ(first["window"]["hint"], "visualizer off \u2014 press v to turn it on, as the pane does");
    EXPECT_EQ(elementViews(first), 0u);
    EXPECT_EQ(logCount(first, "MobileSubstrate: loaded"), 1u);

    const auto on = readJson(tool, "on.json");
    EXPECT_EQ(on["window"]["hint"], "") << "no hint once the visualizer is on";
    EXPECT_EQ(logCount(on, "MobileSubstrate: loaded"), 2u) << "v resprings";
    EXPECT_EQ(elementViews(on), 13u) << "the bars form's thirteen elements";

    const auto stepped = readJson(tool, "stepped.json");
    EXPECT_EQ(logCount(stepped, "MobileSubstrate: loaded"), 4u) << "f and c respring each";
    EXPECT_EQ(elementViews(stepped), 1u) << "fullScreen, the Form list's entry after bars";
    const auto pane = readJson(tool, "pane.json");
    EXPECT_EQ(cellValue(pane, "On/Off"), "on");
    EXPECT_EQ(cellValue(pane, "form"), "fullScreen");
    EXPECT_EQ(cellValue(pane, "tColor"), "greenColor") << "the Colour list's entry after blue";

    const auto off = readJson(tool, "off.json");
    EXPECT_EQ(cellValue(off, "On/Off"), "off");
    EXPECT_EQ(cellValue(off, "Only With Music Controls"), "off");
    EXPECT_EQ(off["window"]["hint"], "visualizer off \u2014 press v to turn it on, as the pane does");

    const auto dark = readJson(tool, "dark.json");
    EXPECT_EQ(dark["window"]["hint"], "display off \u2014 l wakes it");
    EXPECT_EQ(dark["window"]["help"], true);
}
