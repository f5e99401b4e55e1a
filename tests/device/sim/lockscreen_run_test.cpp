// The visualizer on the simulated lock screen, driven through `ondaline-sim run` scripts.
#include "tests/device/sim/SimRun.h"

#include <gtest/gtest.h>

using nlohmann::json;
using simtest::SimRun;

namespace {

// Boots once so the add-on writes its defaults, then turns the visualizer on as the pane would
// and restarts the host so the next lock screen is built with it.
const char* kVisualizerOn = "boot\npref visualizer true\nrespring\n";

// Takes a rect as the dump gives it, [x, y, width, height], and names the failing component by its
// index. The ASSERT leaves only this helper, so the calling test carries on with its next check.
void expectNear(const json& rect, std::array<double, 4> expected, double tolerance, const char* what) {
    ASSERT_TRUE(rect.is_array()) << what;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(rect[i].get<double>(), expected[i], tolerance) << what << " [" << i << "]";
}

} // namespace

TEST(LockScreenRun, BootOnAnEmptyRootWritesTheDefaultSettings) {
    SimRun sim;
    auto r = sim.run("boot\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    // Python's plist reader is an independent judge of the file. sort_keys fixes the key order, so
    // the whole output can be compared as one string whatever order the keys were written in.
    std::string out = testsupport::capture(
        "python3 -c 'import plistlib,json; print(json.dumps(plistlib.load(open(\"" +
        sim.device("/var/mobile/Library/Preferences/com.Kestrow.OndalinePreferences.plist").string() +
        "\",\"rb\")), sort_keys=True))'");
    // Every default is stored as a string, the flags and the number too. A real boolean would
    // print as false without quotes and fail here.
    EXPECT_EQ(out, "{\"form\": \"bars\", \"holdGesture\": \"TRUE\", \"musicOnly\": \"FALSE\", "
                   "\"tColor\": \"blueColor\", \"visibility\": \".4\", \"visualizer\": \"FALSE\"}\n");
}

TEST(LockScreenRun, BarsFollowATone) {
    SimRun sim;
    auto r = sim.run(std::string("mic tone 440 -20\n") + kVisualizerOn + "wait 1s\ndump DUMP\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    json state = sim.dump();
    const json* lockView = simtest::viewInIvar(state, "_foregroundLockView");
    ASSERT_NE(lockView, nullptr);
    const json& bars = (*lockView)["subviews"];
    ASSERT_EQ(bars.size(), 13u);
    // The bars' size follows the level in dBFS plus 42, so the -20 tone gives 22.
    const double W = 320, H = 568, m = 22; // -20 dBFS + 42
    const double fixed[13] = {25, 25, 24, 24, 23, 24, 24, 25, 25, 25, 25, 25, 25};
    const double multiple[13] = {1, 1, 2, 2, 3, 3, 4, 3, 3, 2, 2, 1, 1};
    for (int k = 0; k < 13; ++k) {
        // Bar 0 is 568 / 25 + 1 * 22 = 44.72 high. Bar 6, the tallest, is 568 / 24 + 4 * 22, about
        // 111.67.
        double h = H / fixed[k] + multiple[k] * m;
        // Even bars grow up from the middle of the screen and odd ones down from it: bar 0 starts
        // at 284 - 44.72 = 239.28, bar 1 at 284.
        double y = k % 2 == 0 ? H / 2 - h : H / 2;
        // The metered level may be slightly off the nominal one. The largest multiple is 4, so 0.2
        // points on the tallest bar allows an error of 0.05 dB.
        expectNear(bars[k]["frame"], {k * W / 13, y, W / 13, h}, 0.2, "bar");
        // The script sets neither opacity nor colour, so this and the next check expect the
        // defaults the boot wrote: visibility .4 and blueColor.
        EXPECT_NEAR(bars[k]["alpha"].get<double>(), 0.4, 1e-6);
        EXPECT_EQ(bars[k]["backgroundColor"], json::array({0.0, 0.0, 1.0, 1.0}));
    }
    // The marker and the gesture recogniser live in another view than the bars, so they are looked
    // up separately.
    const json* overlay = simtest::viewInIvar(state, "_foregroundView");
    ASSERT_NE(overlay, nullptr);
    // No ivar names the marker, so it is found by its corner radius: 15 is half of its 30-point
    // side, which makes it a circle.
    const json* marker = simtest::findView(*overlay, [](const json& v) {
        return v["cornerRadius"] == 15.0;
    });
    ASSERT_NE(marker, nullptr);
    // The marker keeps 7 points from the left edge and from the bottom one: 568 - 37 + 30 = 561,
    // and 568 - 561 = 7.
    expectNear((*marker)["frame"], {7, H - 37, 30, 30}, 1e-9, "marker");
    EXPECT_NEAR((*marker)["alpha"].get<double>(), 0.8, 1e-9);
    ASSERT_EQ((*overlay)["gestureRecognizers"].size(), 1u);
    EXPECT_EQ((*overlay)["gestureRecognizers"][0]["class"], "UILongPressGestureRecognizer");
}

TEST(LockScreenRun, PlacementFollowsTheCompanionAndMusicOnly) {
    struct Case {
        const char* setup;
        const char* parentIvar; // where the bars must be, or null for the companion's scroll view
        // The x of the first bar in its parent's coordinates. 320 is one screen width, which puts
        // the bars on the scroll view's second page.
        double shift;
    };
    const Case cases[] = {
        {"companion enabled\n", nullptr, 320},
        {"pref onlyMusic true\n", "_mediaControlsContainerView", 0},
    };
    for (const auto& c : cases) {
        SimRun sim;
        // The setup line comes after the boot, which writes the defaults, and before the respring,
        // which builds the lock screen with the changed settings.
        auto r = sim.run(std::string("mic tone 440 -20\nboot\npref visualizer true\n") + c.setup +
                         "respring\nwait 200ms\ndump DUMP\n");
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        json state = sim.dump();
        const json* parent = c.parentIvar
                                 ? simtest::viewInIvar(state, c.parentIvar)
                                 : simtest::findView(state["views"], [](const json& v) {
                                       // A scroll view held in an ivar is passed over here. The
                                       // companion's is the one without an ivar, and it must
                                       // already hold at least as many children as there are bars.
                                       return v["class"] == "UIScrollView" && !v.contains("ivar") &&
                                              v["subviews"].size() >= 13;
                                   });
        ASSERT_NE(parent, nullptr) << c.setup;
        std::size_t bars = 0;
        for (const auto& v : (*parent)["subviews"]) {
            // The parent may hold other children, so bars are picked out by class, by having a
            // background, and by a width of 320 / 13, about 24.6 points.
            if (v["class"] != "UIView" || v["backgroundColor"].is_null()) continue;
            if (std::abs(v["frame"][2].get<double>() - 320.0 / 13) > 1e-6) continue;
            // Only the first bar's x is checked. The others are just counted, as a missing or
            // doubled set would show in the count.
            if (bars == 0) {
                EXPECT_NEAR(v["frame"][0].get<double>(), c.shift, 1e-6) << c.setup;
            }
            ++bars;
        }
        EXPECT_EQ(bars, 13u) << c.setup;
    }
}

TEST(LockScreenRun, MeteringPausesForNotificationsPagesAndTheDisplay) {
    SimRun sim;
    // Each dump follows its event with no wait in between, so it shows the timers as the event
    // itself left them. Only the return from the notification is given time, 250 ms.
    auto r = sim.run(std::string("mic tone 440 -20\n") + kVisualizerOn +
                     "wait 200ms\nnotification \"Mail\"\ndump " + sim.dumpPath("noti.json") +
                     "\nwait 250ms\ndump " + sim.dumpPath("resumed.json") +
                     "\npage 0\ndump " + sim.dumpPath("page0.json") +
                     "\npage 1\ndump " + sim.dumpPath("page1.json") +
                     "\ndisplay off\ndump " + sim.dumpPath("off.json") +
                     "\ndisplay on\ndump " + sim.dumpPath("on.json") + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    json noti = sim.dump("noti.json");
    EXPECT_TRUE(simtest::logHas(noti, "presenting notification"));
    // A notification swaps the repeating checkPeak for one pending resumePeak. The later dump must
    // show exactly one checkPeak again: zero would mean the bars stay frozen, two that the resume
    // added a tick beside an old one.
    EXPECT_EQ(simtest::countTimers(noti, "checkPeak"), 0u);
    EXPECT_EQ(simtest::countTimers(noti, "resumePeak"), 1u);
    EXPECT_EQ(simtest::countTimers(sim.dump("resumed.json"), "checkPeak"), 1u);
    EXPECT_EQ(simtest::countTimers(sim.dump("page0.json"), "checkPeak"), 0u);
    EXPECT_EQ(simtest::countTimers(sim.dump("page1.json"), "checkPeak"), 1u);
    json off = sim.dump("off.json");
    // Going dark stops the recorder as well as the tick, and the log line gives the reason. The
    // display-on after it must bring back a single tick.
    EXPECT_TRUE(simtest::logHas(off, "RECORDER STOPPED:displayOff"));
    EXPECT_EQ(simtest::countTimers(off, "checkPeak"), 0u);
    EXPECT_EQ(simtest::countTimers(sim.dump("on.json"), "checkPeak"), 1u);
}

// The lit lock screen goes dark after its auto-lock time without activity; "never" keeps it lit.
TEST(LockScreenRun, AutolockSetsWhenTheIdleScreenGoesDark) {
    struct Case {
        const char* setting;
        double lastLit, firstDark; // seconds after the respring; < 0: not checked
    };
    // The two times bracket the moment of darkness. With the default setting the screen is still
    // lit at 7.5 s and dark by 9 s; with 3 it is lit at 2.5 s and dark by 4 s.
    for (const Case& c : {Case{"", 7.5, 9}, Case{"autolock 3\n", 2.5, 4},
                          Case{"autolock never\n", 60, -1}}) {
        SimRun sim;
        std::string script = std::string("mic tone 440 -20\n") + c.setting + kVisualizerOn +
                             "wait " + std::to_string(c.lastLit) + "s\ndump " +
                             sim.dumpPath("lit.json") + "\n";
        // Waits add up, so the second covers only the difference, 9 - 7.5 = 1.5 s in the first
        // case. "never" has no dark time and so no second dump to read.
        if (c.firstDark > 0)
            script += "wait " + std::to_string(c.firstDark - c.lastLit) + "s\ndump " +
                      sim.dumpPath("dark.json") + "\n";
        auto r = sim.run(script);
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_EQ(sim.dump("lit.json")["display"], "on") << c.setting;
        // The tick must still run just before the dark, or the screen would be lit with frozen
        // bars.
        EXPECT_EQ(simtest::countTimers(sim.dump("lit.json"), "checkPeak"), 1u) << c.setting;
        if (c.firstDark > 0) {
            EXPECT_EQ(sim.dump("dark.json")["display"], "off") << c.setting;
        }
    }
    SimRun sim;
    // Zero, a word and a missing value are each refused as a script error, which exits with status
    // 2.
    for (const char* bad : {"autolock 0\n", "autolock soon\n", "autolock\n"})
        EXPECT_EQ(sim.run(bad).exitCode, 2) << bad;
}

TEST(LockScreenRun, LockCyclesLeaveOneMarkerAndOneRecogniser) {
    SimRun sim;
    std::string script = std::string("mic silence\n") + kVisualizerOn;
    // Ten full cycles and a last lock: a marker or recogniser added per lock without replacing the
    // old one would pile up to far more than one.
    for (int i = 0; i < 10; ++i) script += "lock\nunlock\n";
    script += "lock\ndump DUMP\n";
    auto r = sim.run(script);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    json state = sim.dump();
    const json* overlay = simtest::viewInIvar(state, "_foregroundView");
    ASSERT_NE(overlay, nullptr);
    std::size_t markers = 0;
    for (const auto& v : (*overlay)["subviews"])
        if (v["cornerRadius"] == 15.0) ++markers;
    EXPECT_EQ(markers, 1u);
    EXPECT_EQ((*overlay)["gestureRecognizers"].size(), 1u);
}

TEST(LockScreenRun, AnUnreadablePreferencesFileLeavesTheVisualizerOffAndTheFileAlone) {
    SimRun sim;
    // The file breaks off before its closing tags, so it does not parse. The temporary stream
    // closes at the end of the statement, which puts the bytes on disk before the run reads them.
    std::ofstream(sim.file("broken.plist")) << "<plist><dict><key>visualizer</key><true/>";
    auto r = sim.run("pref-file " + sim.file("broken.plist").string() + "\nboot\nwait 1s\ndump DUMP\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    json state = sim.dump();
    const json* lockView = simtest::viewInIvar(state, "_foregroundLockView");
    ASSERT_NE(lockView, nullptr);
    // The view itself was asserted first, so an empty list means that no bars were built, not that
    // there was no lock screen.
    EXPECT_TRUE((*lockView)["subviews"].empty());
    std::ifstream in(sim.device("/var/mobile/Library/Preferences/com.Kestrow.OndalinePreferences.plist"));
    // Compared byte by byte: the defaults that a boot writes on an empty root must not replace a
    // file that exists but cannot be read.
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes, "<plist><dict><key>visualizer</key><true/>");
}

TEST(LockScreenRun, ScriptErrorsStopWithFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"boot\nfly away\n", ":2: unknown command 'fly'"},
        {"screen 320 tall\n", ":1: 'tall' is not a number"},
        {"mic file /nonexistent.wav\n", ":1: no such file '/nonexistent.wav'"},
        {"wait 1s\nlockbutton\n", ":2: 'lockbutton' needs a booted phone: run 'boot' first"},
    };
    for (const auto& [script, message] : cases) {
        SimRun sim;
        auto r = sim.run(script);
        EXPECT_EQ(r.exitCode, 2) << script;
        // Searched for rather than compared whole, since a path may stand before the file name.
        // Lines count from 1, so a bad second line reports ":2:".
        EXPECT_NE(r.errors.find(std::string("script.txt") + message), std::string::npos)
            << script << " -> " << r.errors;
    }
}

TEST(LockScreenRun, DisplayOnsWithoutARecorderLeaveOneTick) {
    // With no folder for the metering file no recorder can be made, so no display-off ever stops
    // the tick; each display-on must still replace the previous tick rather than add one.
    SimRun sim;
    // The folder goes only after the respring, once the visualizer is already built, so the
    // display cycles below are what meets the missing folder.
    std::string script = std::string(kVisualizerOn) + "rm /var/mobile/Library/Ondaline\n";
    for (int i = 0; i < 10; ++i) script += "display off\ndisplay on\nwait 100ms\n";
    script += "dump DUMP\n";
    auto r = sim.run(script);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    json state = sim.dump();
    EXPECT_EQ(simtest::countTimers(state, "checkPeak"), 1u);
    // Recorders may still be listed in the dump; the rule is that none of them is recording.
    for (const auto& rec : state["recorders"]) EXPECT_FALSE(rec["recording"].get<bool>());
}

// A line the virtual clock could not reach in any sensible time fails the script before its
// first command runs.
TEST(LockScreenRun, ADurationBeyondAYearFailsBeforeAnythingRuns) {
    SimRun sim;
    auto r = sim.run("boot\ndump DUMP\nwait 1e300s\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.errors.find("script.txt:3: '1e300s' is longer than a simulated year"),
              std::string::npos)
        << r.errors;
    // The dump stands before the bad line, so its absence shows that the whole script is checked
    // before the first command runs.
    EXPECT_FALSE(std::filesystem::exists(sim.dumpPath()));
}

// Over a long run the lock screen keeps its newest 50 notifications, a huge message is cut with
// one log line, and the log keeps its last `loglines` lines.
TEST(LockScreenRun, NotificationsAndTheLogStayBounded) {
    SimRun sim;
    std::string script = "boot\n";
    // With the long one below that makes 60 notifications. The newest 50 are n11 to n59 and the
    // long one, so n11 must come first.
    for (int i = 1; i <= 59; ++i) script += "notification n" + std::to_string(i) + "\n";
    // 3 000 two-byte characters: the cut falls inside one and goes back before it.
    std::string longText;
    for (int i = 0; i < 3000; ++i) longText += "\xc3\xa9";
    // The first dump is taken before loglines shrinks the log, so it still holds the full log that
    // the second is compared with.
    script += "notification " + longText + "\nwait 100ms\ndump DUMP\nloglines 2\n";
    script += "dump " + sim.dumpPath("few.json") + "\n";
    auto r = sim.run(script);
    ASSERT_EQ(r.exitCode, 0) << r.errors;

    json state = sim.dump();
    std::vector<std::string> texts;
    // findView serves as a plain walk here: the predicate collects the text of each cell and
    // returns false, so the search never stops early. The texts come in the order of the view
    // tree.
    simtest::findView(state["views"], [&](const json& v) {
        if (v["class"] == "SBLockScreenNotificationCell")
            texts.push_back(v["subviews"][0]["text"].get<std::string>());
        return false;
    });
    ASSERT_EQ(texts.size(), 50u);
    EXPECT_EQ(texts.front(), "n11");
    EXPECT_EQ(texts.back().size(), 4096u);
    // 4096 bytes are 2048 whole two-byte characters, so the kept text is still valid UTF-8.
    EXPECT_EQ(texts.back(), longText.substr(0, 4096));
    EXPECT_TRUE(simtest::logHas(state, "notification text cut to 4096 of 6000 bytes"));

    json few = sim.dump("few.json");
    EXPECT_EQ(few["log"].size(), 2u);
    // The trimming must drop lines from the old end, so the newest line is the same in both dumps.
    EXPECT_EQ(few["log"].back(), state["log"].back());
}

// The dump says who the host is to the add-on world, and the add-on's own packaged filter loads
// it into that host with one log line.
TEST(LockScreenRun, TheDumpShowsTheHostsIdentityAndOurFilterLoadsTheAddon) {
    SimRun sim;
    auto r = sim.run("boot\ndump DUMP\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    json state = sim.dump();
    const json& host = state["host"];
    EXPECT_EQ(host["executable"], "SpringBoard");
    EXPECT_EQ(host["coreFoundationVersion"], 1145.15);
    ASSERT_TRUE(host["bundles"].is_array());
    // The host's own bundle must come first; the frameworks after it may stand in any order.
    EXPECT_EQ(host["bundles"][0], "com.apple.springboard");
    for (const char* framework : {"com.apple.UIKit", "com.apple.Foundation", "com.apple.FrontBoard"})
        EXPECT_NE(std::find(host["bundles"].begin(), host["bundles"].end(), framework),
                  host["bundles"].end())
            << framework;
    std::size_t loaded = 0;
    // Adds one for each line that matches in full. One boot must give exactly one: zero means the
    // filter did not match the host, two that the add-on was loaded twice.
    for (const json& line : state["log"])
        loaded += line["text"] ==
                  "MobileSubstrate: loaded /Library/MobileSubstrate/DynamicLibraries/Ondaline.so";
    EXPECT_EQ(loaded, 1u);
}
