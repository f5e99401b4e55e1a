// The preference pane in the simulated Settings app, driven by scripts: its switches, alerts and
// respring, and what the lock screen shows after the restart.
#include "tests/device/sim/SimRun.h"

#include <gtest/gtest.h>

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
