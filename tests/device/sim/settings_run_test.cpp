// The preference pane in the simulated Settings app, driven by scripts: its switches, alerts and
// respring, and what the lock screen shows after the restart.
#include "tests/device/sim/SimRun.h"

#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>

using nlohmann::json;
using simtest::SimRun;

namespace {

std::string cell(const json& state, const std::string& id) {
    for (const auto& c : state["settings"]["cells"])
        if (c["id"] == id) return c["value"];
    return "<missing>";
}

// Reads a key of the preferences file with Python's plistlib: "True", "False", a string, or None.
std::string stored(const SimRun& sim, const std::string& key) {
    std::string out = testsupport::capture(
        "python3 -c 'import plistlib; print(plistlib.load(open(\"" +
        sim.device("/var/mobile/Library/Preferences/com.Kestrow.OndalinePreferences.plist")
            .string() +
        "\",\"rb\")).get(\"" + key + "\"))'");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

} // namespace

TEST(SettingsRun, TheSwitchesAlertsAndRespringBehaveAsThePaneSays) {
    struct Case {
        const char* name;
        const char* steps; // after boot and "settings open"
        const char* alert; // the alert title on screen before the answer, or "" for none
        const char *visualizer, *onlyMusic; // the two switches at the end
        int restarts;
    };
    const Case cases[] = {
        {"ON then Cancel keeps music-only on",
         "settings set \"Only With Music Controls\" on\n" // asks, turns On/Off on
         "alert-tap NO\n"
         "settings set \"Only With Music Controls\" on\nalert-tap YES\n" // both on, restart
         "settings set On/Off off\nalert-tap Cancel\n"                   // both on again
         "settings set On/Off on\nalert-tap Cancel\n",
         "", "off", "on", 1},
        {"OFF turns music-only off at once and Respring restarts with both off",
         "settings set On/Off on\nalert-tap Respring\nsettings set \"Only With Music Controls\" "
         "on\n"
         "settings set On/Off off\n",
         "Respring", "off", "off", 1},
        {"a question when music-only goes on with the visualizer off, which turns on at once",
         "settings set \"Only With Music Controls\" on\n", "Respring", "on", "on", 0},
        {"no alert when music-only goes off",
         "settings set On/Off on\nalert-tap Cancel\nsettings set \"Only With Music Controls\" "
         "off\n",
         "", "off", "off", 0},
    };
    for (const auto& c : cases) {
        SimRun sim;
        auto r = sim.run(std::string("boot\nsettings open\n") + c.steps + "dump DUMP\n");
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.errors;
        json state = sim.dump();
        const json& alerts = state["settings"]["alerts"];
        if (std::string(c.alert).empty())
            EXPECT_TRUE(alerts.empty()) << c.name;
        else {
            ASSERT_FALSE(alerts.empty()) << c.name;
            EXPECT_EQ(alerts.back()["title"], c.alert) << c.name;
        }
        EXPECT_EQ(cell(state, "On/Off"), c.visualizer) << c.name;
        EXPECT_EQ(cell(state, "Only With Music Controls"), c.onlyMusic) << c.name;
        EXPECT_EQ(state["settings"]["restarts"], c.restarts) << c.name;
    }
}

TEST(SettingsRun, AfterTheRespringTheLockScreenShowsWhatThePaneSet) {
    SimRun sim;
    auto r = sim.run("mic tone 440 -20\nboot\nsettings open\nsettings set form circles\n"
                     "settings set tColor redColor\nsettings set On/Off on\nalert-tap Respring\n"
                     "wait 200ms\ndump DUMP\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(stored(sim, "visualizer"), "True"); // a binary list with a real boolean
    json state = sim.dump();
    EXPECT_EQ(state["settings"]["restarts"], 1);
    EXPECT_EQ(state["settings"]["commands"], json::array({"killall backboardd"}));
    const json* lockView = simtest::viewInIvar(state, "_foregroundLockView");
    ASSERT_NE(lockView, nullptr);
    ASSERT_EQ((*lockView)["subviews"].size(), 4u); // the four circles
    for (const auto& v : (*lockView)["subviews"])
        EXPECT_EQ(v["backgroundColor"], json::array({1.0, 0.0, 0.0, 1.0}));
}

// The Settings screen scrolls: a script moves the list by points or to either end, and it stops
// there.
TEST(SettingsRun, TheListScrollsAndStopsAtItsEnds) {
    SimRun sim;
    auto r = sim.run("boot\nsettings open\nsettings scroll bottom\ndump DUMP\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const json bottom = sim.dump()["settings"]["scroll"];
    const double range = bottom["range"];
    EXPECT_GT(range, 100); // our pane is longer than the screen
    EXPECT_EQ(bottom["offset"], range);
    r = sim.run("boot\nsettings open\nsettings scroll 50\nsettings scroll -20\ndump DUMP\n"
                "settings scroll 1e9\nsettings scroll top\nsettings scroll -5\ndump " +
                sim.dumpPath("top.json") + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(sim.dump()["settings"]["scroll"]["offset"], 30);
    EXPECT_EQ(sim.dump("top.json")["settings"]["scroll"]["offset"], 0);
    r = sim.run("boot\nsettings open\nsettings scroll far\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.errors.find("'far' is not a number"), std::string::npos) << r.errors;
}

// `settings open` takes the entry's label from the Settings app's list, "Ondaline" by default.
TEST(SettingsRun, OpenTakesAnEntrysLabel) {
    SimRun sim;
    auto r = sim.run("boot\nsettings open Ondaline\ndump DUMP\nsettings close\n"
                     "settings open\nsettings close\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(sim.dump()["settings"]["open"], true);
    r = sim.run("boot\nsettings open Nothing\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.errors.find("lists no entry \"Nothing\""), std::string::npos) << r.errors;
    r = sim.run("boot\nsettings open Ondaline extra\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.errors.find("usage: settings open [LABEL]"), std::string::npos) << r.errors;
}

namespace {

struct PaneRun {
    int exitCode;
    std::string errors;
};

PaneRun previewPane(const SimRun& sim, const std::string& arguments) {
    const std::string cmd = std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim pane " +
                            arguments + " >/dev/null 2>" + sim.file("pane-stderr.txt").string();
    const int status = std::system(cmd.c_str());
    std::ifstream err(sim.file("pane-stderr.txt"));
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(std::istreambuf_iterator<char>(err), {})};
}

// A PNG's size in pixels, from its header.
std::pair<int, int> pngSize(const std::filesystem::path& png) {
    std::ifstream in(png, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    auto be = [&](int at) {
        return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
    };
    return {be(16), be(20)};
}

} // namespace

// `ondaline-sim pane` draws our own bundle without a phone: every cell of the pane, in a picture
// as tall as the whole list.
TEST(SettingsRun, PaneDrawsOurBundleWithEveryCell) {
    SimRun sim;
    const std::string bundle = std::string(ONDALINE_BINARY_DIR) + "/lib/OndalinePreferences.bundle";
    const PaneRun r = previewPane(sim, bundle + " --out " + sim.file("pane.png").string() +
                                           " --dump " + sim.dumpPath() + " --screen 375 667 2");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const json state = sim.dump();
    std::vector<std::string> ids;
    for (const auto& c : state["cells"])
        ids.push_back(c["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"Visualizer", "On/Off", "Only With Music Controls",
                                             "form", "tColor", "visibility", "Voice Memos",
                                             "holdGesture", "Apply", "respring", "Help", "usage",
                                             "forms", "memos", "about"}));
    const json& last = state["cells"].back()["frame"];
    const double bottom = double(last["y"]) + double(last["height"]);
    EXPECT_GE(double(state["screen"]["height"]), bottom);
    EXPECT_EQ(state["screen"]["width"], 375);
    const auto [w, h] = pngSize(sim.file("pane.png"));
    EXPECT_EQ(w, 750);
    EXPECT_EQ(h, int(double(state["screen"]["height"]) * 2));
}

TEST(SettingsRun, PaneDrawsEveryCellTypeOfASpecifierFileAndRefusesWhatIsNotAPane) {
    SimRun sim;
    const std::string file = std::string(ONDALINE_SOURCE_DIR) + "/examples/pane/EveryCell.plist";
    PaneRun r = previewPane(sim, file + " --dump " + sim.dumpPath() + " --out " +
                                     sim.file("every.png").string());
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    // The unknown cell type is one line on the standard error.
    EXPECT_NE(r.errors.find("unknown cell type \"PSSegmentCell\""), std::string::npos) << r.errors;
    std::set<std::string> types;
    const json state = sim.dump();
    for (const auto& c : state["cells"])
        types.insert(c["type"]);
    EXPECT_EQ(types, (std::set<std::string>{"group", "switch", "slider", "list", "edit", "secure",
                                            "value", "text", "button", "link", "plain"}));
    EXPECT_TRUE(std::filesystem::is_regular_file(sim.file("every.png")));

    r = previewPane(sim, sim.file("missing.plist").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.errors.find("is not a specifier file or a bundle folder"), std::string::npos)
        << r.errors;
    r = previewPane(sim, file + " --screen 10 10");
    EXPECT_EQ(r.exitCode, 2);
    // An output that is not a regular file is left as it is.
    ASSERT_EQ(::mkfifo(sim.file("fifo").c_str(), 0600), 0);
    r = previewPane(sim, file + " --dump " + sim.file("fifo").string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errors.find("it is not a regular file"), std::string::npos) << r.errors;
    EXPECT_TRUE(std::filesystem::is_fifo(sim.file("fifo")));
}
