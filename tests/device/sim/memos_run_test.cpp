// Voice memos and the memo library on the simulated phone, driven through `ondaline-sim run`
// scripts and read back from the dumps, the files under the device root (ffprobe for the audio,
// python3's plistlib for the property lists) and the log.
#include "tests/device/sim/LivePhone.h"
#include "tests/device/sim/SimRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using nlohmann::json;
using simtest::SimRun;

namespace {

constexpr double W = 320, H = 568;
constexpr const char* kRecordings = "/var/mobile/Library/Ondaline/timers/recordings/";
constexpr const char* kReminders = "/var/mobile/Library/Ondaline/timers/OndalineTimers.plist";
constexpr const char* kAutoPlay = "/var/mobile/Library/Ondaline/timers/OndalineAuto.plist";

// Boots once so the settings exist, turns the visualizer (and with it hold-to-record) on and
// restarts the host so that the lock screen is built with it.
const std::string kSetUp = "mic tone 440 -20\nboot\npref visualizer true\nrespring\nwait 500ms\n";

// Runs a script in which "{name}" stands for the path of the dump "name.json" and "<name>" for
// the path of a file "name" beside it (a copy taken with `get`).
std::string expand(const SimRun& sim, const std::string& script) {
    std::string out;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char open = script[i];
        const std::size_t close = open == '{'   ? script.find('}', i)
                                  : open == '<' ? script.find('>', i)
                                                : std::string::npos;
        if (close == std::string::npos) {
            out += open;
            continue;
        }
        const std::string name = script.substr(i + 1, close - i - 1);
        out += open == '{' ? sim.dumpPath(name + ".json") : sim.file(name).string();
        i = close;
    }
    return out;
}

simtest::Run run(const SimRun& sim, const std::string& script) {
    return sim.run(expand(sim, script));
}

json dump(const SimRun& sim, const std::string& name) {
    return sim.dump(name + ".json");
}

std::string memo(const std::string& name) {
    return kRecordings + name + ".m4a";
}

bool exists(const SimRun& sim, const std::string& phonePath) {
    return std::filesystem::exists(sim.device(phonePath));
}

// The names in a folder as the dump's latest "ls" line for it gives them.
std::vector<std::string> listed(const json& state, const std::string& folder) {
    const std::string prefix = "ls " + folder + ": ";
    std::vector<std::string> names;
    for (const auto& l : state["log"]) {
        const std::string t = l["text"];
        if (t.rfind(prefix, 0) == 0) names = json::parse(t.substr(prefix.size()));
    }
    return names;
}

// A property list copied out of the device with `get`, as JSON (dates as seconds since 1970),
// through python3's plistlib.
json plistOf(const SimRun& sim, const std::string& copy) {
    std::string out = testsupport::capture(
        "python3 -c 'import plistlib,json,datetime,sys; d=plistlib.load(open(sys.argv[1],\"rb\")); "
        "print(json.dumps({k:(v.replace(tzinfo=datetime.timezone.utc).timestamp() "
        "if isinstance(v,datetime.datetime) else v) for k,v in d.items()}))' '" +
        sim.file(copy).string() + "'");
    return out.empty() ? json(nullptr) : json::parse(out);
}

struct Probe {
    std::string codec;
    double duration = 0;
};
Probe probe(const SimRun& sim, const std::string& phonePath) {
    std::istringstream out(
        testsupport::capture("ffprobe -v error -show_entries stream=codec_name:format=duration -of "
                             "default=noprint_wrappers=1 '" +
                             sim.device(phonePath).string() + "'"));
    Probe p;
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("codec_name=", 0) == 0) p.codec = line.substr(11);
        if (line.rfind("duration=", 0) == 0) p.duration = std::stod(line.substr(9));
    }
    return p;
}

// The clock time of the first log line with the text (or starting with it), or NaN.
double logTime(const json& state, const std::string& text, bool prefix = false) {
    for (const auto& l : state["log"]) {
        const std::string t = l["text"];
        if (prefix ? t.rfind(text, 0) == 0 : t == text) return l["time"].get<double>();
    }
    return std::nan("");
}

std::size_t logCount(const json& state, const std::string& text) {
    std::size_t n = 0;
    for (const auto& l : state["log"])
        if (l["text"] == text) ++n;
    return n;
}

// The thirteen bars of the default form, in the lock screen's foreground lock view.
std::vector<json> bars(const json& state) {
    const json* lockView = simtest::viewInIvar(state, "_foregroundLockView");
    if (!lockView) return {};
    return (*lockView)["subviews"].get<std::vector<json>>();
}

void expectBarsLook(const json& state, const json& colour, double alpha, const char* when) {
    auto views = bars(state);
    ASSERT_EQ(views.size(), 13u) << when;
    for (const auto& v : views) {
        EXPECT_EQ(v["backgroundColor"], colour) << when;
        EXPECT_NEAR(v["alpha"].get<double>(), alpha, 1e-6) << when;
    }
}

const json kRed = json::array({1.0, 0.0, 0.0, 1.0});
const json kBlue = json::array({0.0, 0.0, 1.0, 1.0});

} // namespace

TEST(MemosRun, AHeldPressRecordsAndTheSavePromptKeepsOrDropsTheMemo) {
    SimRun sim;
    const std::string ls = std::string("ls ") + kRecordings + "\n";
    auto r = run(sim, kSetUp +
                          "touch down 160 284\nwait 1s\ndump {recording}\nwait 1s\n"
                          "touch up\n" +
                          ls +
                          "dump {prompt}\n"
                          "alert-tap Yes\n" +
                          ls +
                          "dump {saved}\n"
                          "press 160 284 1s\n" +
                          ls +
                          "dump {second}\n"
                          "alert-tap No\n" +
                          ls + "dump {dropped}\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;

    json recording = dump(sim, "recording");
    expectBarsLook(recording, kRed, 1.0, "while recording");
    EXPECT_TRUE(simtest::logHas(recording, "Gesture Started"));
    EXPECT_EQ(simtest::countTimers(recording, "checkPeak2"), 1u);
    EXPECT_EQ(simtest::countTimers(recording, "checkPeak"), 0u);

    json prompt = dump(sim, "prompt");
    ASSERT_EQ(prompt["alerts"].size(), 1u);
    EXPECT_EQ(prompt["alerts"][0]["title"], "Save Recording?");
    EXPECT_EQ(prompt["alerts"][0]["buttons"], json({"No", "Yes With Reminder", "Yes"}));
    EXPECT_EQ(prompt["alerts"][0]["text"], "Recording 1");
    EXPECT_EQ(simtest::countTimers(prompt, "checkPeak2"), 0u);
    EXPECT_EQ(simtest::countTimers(prompt, "checkPeak"), 1u);
    EXPECT_EQ(listed(prompt, kRecordings), std::vector<std::string>{"a.m4a"});

    json saved = dump(sim, "saved");
    EXPECT_TRUE(saved["alerts"].empty());
    expectBarsLook(saved, kBlue, 0.4, "after the save");
    EXPECT_EQ(listed(saved, kRecordings), std::vector<std::string>{"Recording 1.m4a"});
    const Probe audio = probe(sim, memo("Recording 1"));
    EXPECT_EQ(audio.codec, "aac");
    // From the recogniser's begin (after 0.25 s of the 2 s hold) to the lift.
    const double held = logTime(prompt, "ls ", true) - logTime(prompt, "Starting Memo...");
    EXPECT_NEAR(held, 1.75, 1e-6);
    EXPECT_NEAR(audio.duration, held, 0.1);

    json second = dump(sim, "second");
    ASSERT_EQ(second["alerts"].size(), 1u);
    EXPECT_EQ(second["alerts"][0]["text"], "Recording 2");
    EXPECT_EQ(listed(second, kRecordings), (std::vector<std::string>{"Recording 1.m4a", "a.m4a"}));
    json dropped = dump(sim, "dropped");
    EXPECT_TRUE(dropped["alerts"].empty());
    EXPECT_EQ(listed(dropped, kRecordings), std::vector<std::string>{"Recording 1.m4a"});
}

// A view of a dump whose class is `cls` and whose label (or a label among its subviews) reads
// `text`, with its frame on the screen; null when there is none.
const json* findView(const json& view, const std::string& cls, const std::string& text, double x,
                     double y, double* left, double* top) {
    const double vx = x + view["frame"][0].get<double>();
    const double vy = y + view["frame"][1].get<double>();
    auto reads = [&](const json& v) {
        if (v.contains("text") && v["text"] == text) return true;
        for (const auto& sub : v["subviews"])
            if (sub.contains("text") && sub["text"] == text) return true;
        return false;
    };
    if (view["class"] == cls && reads(view)) {
        *left = vx;
        *top = vy;
        return &view;
    }
    // The subviews sit in the view's bounds, shifted by their origin.
    const double bx = vx - view["bounds"][0].get<double>();
    const double by = vy - view["bounds"][1].get<double>();
    for (const auto& sub : view["subviews"])
        if (const json* hit = findView(sub, cls, text, bx, by, left, top)) return hit;
    return nullptr;
}

// The save prompt is a view of the alert window: the dimming view over the whole screen, then the
// alert with its field (editing) and buttons. A script's `tap` goes through the windows' hit-test
// as a finger does: beside the alert it does nothing, on "Yes" it saves the memo.
TEST(MemosRun, TheSavePromptIsAViewOfTheAlertWindowAndATapOnYesSavesTheMemo) {
    const std::string prompt = kSetUp + "press 160 284 1s\n";
    SimRun first;
    ASSERT_EQ(run(first, prompt + "dump {prompt}\n").exitCode, 0);
    const json shown = dump(first, "prompt");
    ASSERT_EQ(shown["windows"].size(), 1u) << "the alert window above the lock screen's";
    const json& window = shown["windows"][0];
    ASSERT_GE(window["subviews"].size(), 2u);
    const json& dimming = window["subviews"][0];
    EXPECT_EQ(dimming["frame"], json({0.0, 0.0, W, H}));
    EXPECT_DOUBLE_EQ(dimming["backgroundColor"][3].get<double>(), 0.4);
    EXPECT_EQ(window["subviews"][1]["class"], "UIAlertView");
    double x = 0, y = 0;
    const json* field = findView(window, "UITextField", "Recording 1", 0, 0, &x, &y);
    ASSERT_TRUE(field) << window.dump();
    EXPECT_TRUE((*field)["editing"].get<bool>());
    const json* yes = findView(window, "UIButton", "Yes", 0, 0, &x, &y);
    ASSERT_TRUE(yes) << window.dump();
    const double yesX = x + (*yes)["frame"][2].get<double>() / 2;
    const double yesY = y + (*yes)["frame"][3].get<double>() / 2;
    ASSERT_NE(findView(window, "UIButton", "No", 0, 0, &x, &y), nullptr);
    EXPECT_GT(yesY, H / 3) << "the alert is in the middle of the screen";
    EXPECT_LT(yesY, 2 * H / 3);

    SimRun sim;
    const std::string ls = std::string("ls ") + kRecordings + "\n";
    auto r = run(sim, prompt + "tap 20 40\ndump {beside}\n" + "tap " + std::to_string(yesX) + " " +
                          std::to_string(yesY) + "\n" + ls + "dump {saved}\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const json beside = dump(sim, "beside");
    EXPECT_EQ(beside["alerts"].size(), 1u) << "a tap beside the alert leaves it up";
    const json saved = dump(sim, "saved");
    EXPECT_TRUE(saved["alerts"].empty());
    EXPECT_TRUE(saved["windows"].empty()) << "no alert: its window goes";
    EXPECT_EQ(listed(saved, kRecordings), std::vector<std::string>{"Recording 1.m4a"});
    EXPECT_TRUE(exists(sim, memo("Recording 1")));

    // `tap-button` finds the alert's buttons among the screen's and taps one as a finger would.
    SimRun third;
    r = run(third, prompt + "tap-button No\n" + ls + "dump {dropped}\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const json dropped = dump(third, "dropped");
    EXPECT_TRUE(dropped["alerts"].empty());
    EXPECT_TRUE(listed(dropped, kRecordings).empty());
}

TEST(MemosRun, OnlyAPressInTheMiddleThirdRecords) {
    struct Case {
        double y;
        bool records;
    };
    const Case cases[] = {{H / 6, false},          {H / 3 - 0.5, false}, {H / 3, true},
                          {2 * H / 3 - 0.5, true}, {2 * H / 3, false},   {H - 20, false}};
    for (const auto& c : cases) {
        SimRun sim;
        std::ostringstream y;
        y.precision(17);
        y << c.y;
        auto r = run(sim, kSetUp + "press 160 " + y.str() + " 1s\ndump {after}\n");
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        json after = dump(sim, "after");
        EXPECT_EQ(after["alerts"].size(), c.records ? 1u : 0u) << "y = " << y.str();
        EXPECT_EQ(simtest::logHas(after, "Gesture Started"), c.records) << "y = " << y.str();
        EXPECT_EQ(exists(sim, memo("a")), c.records) << "y = " << y.str();
    }
}

TEST(MemosRun, AReminderFiresAnAlertThatPlaysTheMemo) {
    for (bool autoPlay : {false, true}) {
        SimRun sim;
        const std::string copies =
            std::string("get ") + kReminders + " <reminders>\nget " + kAutoPlay + " <autoplay>\n";
        auto r =
            run(sim, kSetUp +
                         "press 160 284 2s\nalert-tap \"Yes With Reminder\"\n"
                         "dump {panel}\npicker 0 0\npicker 1 0\n" +
                         (autoPlay ? "tap-button Auto\n" : "") + "tap-button Set\nls /\n" + copies +
                         "dump {set}\n"
                         "wait 61s\ndump {fired}\nget " +
                         kReminders + " <reminders-fired>\nget " + kAutoPlay +
                         " <autoplay-fired>\n"
                         "display on\nalert-tap Play\ndump {played}\n");
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        const std::string name = "Recording 1";

        json panel = dump(sim, "panel");
        ASSERT_EQ(panel["pickers"].size(), 1u);
        EXPECT_TRUE(panel["pickers"][0]["shown"]);
        EXPECT_EQ(panel["pickers"][0]["components"][0]["rows"], 24);
        EXPECT_EQ(panel["pickers"][0]["components"][1]["rows"], 60);
        EXPECT_EQ(panel["pickers"][0]["components"][1]["title"], "1 min");

        json set = dump(sim, "set");
        const double setAt = logTime(set, "ls ", true);
        json reminders = plistOf(sim, "reminders");
        ASSERT_TRUE(reminders.contains(name)) << reminders.dump();
        EXPECT_NEAR(reminders[name].get<double>(), setAt + 60, 1.0); // the list keeps seconds
        EXPECT_TRUE(set["pickers"].empty()) << "the panel closes on Set";
        EXPECT_EQ(plistOf(sim, "autoplay"), autoPlay ? json({{name, "TRUE"}}) : json::object());

        json fired = dump(sim, "fired");
        ASSERT_EQ(fired["alerts"].size(), 1u) << autoPlay;
        EXPECT_EQ(fired["alerts"][0]["title"], name);
        EXPECT_EQ(fired["alerts"][0]["buttons"], json({"Cancel", "Play"}));
        EXPECT_EQ(plistOf(sim, "reminders-fired"), json::object());
        EXPECT_EQ(plistOf(sim, "autoplay-fired"), json::object());
        EXPECT_TRUE(simtest::logHas(fired, "Reminder Triggered = " + name));
        EXPECT_EQ(simtest::logHas(fired, "Auto playing " + name), autoPlay);
        EXPECT_EQ(fired["players"].size(), autoPlay ? 1u : 0u);
        const double firedAt = logTime(fired, "Reminder Triggered = " + name);
        EXPECT_GT(firedAt, setAt + 60);
        EXPECT_LE(firedAt, setAt + 61.0 + 1e-6);

        json played = dump(sim, "played");
        EXPECT_TRUE(played["alerts"].empty());
        EXPECT_TRUE(simtest::logHas(played, "Should be playing " + name));
        ASSERT_FALSE(played["players"].empty());
        const json& player = played["players"].back();
        EXPECT_EQ(player["what"], memo(name));
        EXPECT_TRUE(player["playing"]);
        EXPECT_LT(player["currentTime"].get<double>(), 0.2) << "Play starts from the beginning";
    }
}

TEST(MemosRun, SavingTwiceUnderOneNameKeepsBothRecordings) {
    SimRun sim;
    auto r = run(sim, kSetUp + "press 160 284 1s\nalert-type Kitchen\nalert-tap Yes\n"
                               "press 160 284 2s\nalert-type Kitchen\nalert-tap Yes\n"
                               "press 160 284 1500ms\nalert-type \"../escape\"\nalert-tap Yes\n"
                               "dump {saved}\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NEAR(probe(sim, memo("Kitchen")).duration, 0.75, 0.1);
    EXPECT_NEAR(probe(sim, memo("Kitchen 2")).duration, 1.75, 0.1);
    // A name that cannot be a file name saves under the numbered default, inside the folder.
    EXPECT_NEAR(probe(sim, memo("Recording 1")).duration, 1.25, 0.1);
    EXPECT_FALSE(exists(sim, "/var/mobile/Library/Ondaline/timers/escape.m4a"));
    EXPECT_FALSE(exists(sim, memo("a")));
}

TEST(MemosRun, ACancelledPressEndsTheMemoLikeALift) {
    SimRun sim;
    auto r = run(sim, kSetUp + "touch down 160 284\nwait 1s\ntouch-cancel\ndump {cancelled}\n"
                               "wait 20s\ndump {later}\nalert-tap Yes\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    json cancelled = dump(sim, "cancelled");
    ASSERT_EQ(cancelled["alerts"].size(), 1u);
    EXPECT_EQ(cancelled["alerts"][0]["title"], "Save Recording?");
    EXPECT_EQ(simtest::countTimers(cancelled, "checkPeak2"), 0u);
    expectBarsLook(cancelled, kBlue, 0.4, "after the cancel");
    for (const auto& rec : cancelled["recorders"])
        if (rec["path"] == memo("a")) {
            EXPECT_FALSE(rec["recording"]);
        }
    // The prompt still holds the backlight; the memo is saved whole, as long as it was held.
    json later = dump(sim, "later");
    EXPECT_EQ(later["display"], "on");
    EXPECT_NEAR(probe(sim, memo("Recording 1")).duration, 0.75, 0.1);
}

namespace {

// A slide up from the memo slide zone in the bottom-left corner; its touch-down is in the memo
// grabber region (to the left of the camera grabber), which arms the memo page.
const std::string kOpenMemoPage = "drag 20 540 20 140 300ms\nwait 400ms\n";

const json* shownTable(const json& state) {
    for (const auto& t : state["tables"])
        if (t["shown"]) return &t;
    return nullptr;
}

std::vector<std::string> rowTitles(const json& table) {
    std::vector<std::string> titles;
    for (const auto& r : table["rows"])
        titles.push_back(r["title"]);
    return titles;
}

} // namespace

TEST(MemosRun, TheMemoPageListsPlaysSharesRenamesAndDeletesMemos) {
    SimRun sim;
    const std::string ls = std::string("ls ") + kRecordings + "\n";
    auto copies = [](const std::string& when) {
        return std::string("get ") + kReminders + " <reminders-" + when + ">\nget " + kAutoPlay +
               " <autoplay-" + when + ">\n";
    };
    auto r = run(sim, kSetUp +
                          // "Alpha", then "Recording 1" with a reminder in an hour, auto-play on.
                          "press 160 284 1s\nalert-type Alpha\nalert-tap Yes\n"
                          "press 160 284 1s\nalert-tap \"Yes With Reminder\"\npicker 0 1\n"
                          "tap-button Auto\ntap-button Set\n" +
                          kOpenMemoPage +
                          "dump {page}\n"
                          "row-select 1\ndump {selected}\n"
                          "toolbar play\ndump {playing}\n"
                          "toolbar share\ndump {sheet}\nshare \"Save to Files\"\nls /share\n"
                          "toolbar edit\nalert-type Kitchen\nalert-tap Rename\n" +
                          ls + copies("renamed") +
                          "dump {renamed}\n"
                          "toolbar edit\nalert-type Alpha\nalert-tap Rename\n" +
                          ls + copies("refused") +
                          "dump {refused}\nalert-tap OK\n"
                          "home\ndump {closed}\n" +
                          kOpenMemoPage + "row-delete 1\n" + ls + copies("deleted") +
                          "dump {deleted}\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;

    json page = dump(sim, "page");
    const json* table = shownTable(page);
    ASSERT_NE(table, nullptr) << "the memo page is not showing";
    EXPECT_EQ((*table)["header"], "vMemo's");
    EXPECT_EQ(rowTitles(*table), (std::vector<std::string>{"Alpha", "Recording 1"}));
    for (const auto& row : (*table)["rows"])
        EXPECT_EQ(row["height"], 40.0);
    EXPECT_EQ(logCount(page, "sliding 1"), 1u);
    EXPECT_TRUE(simtest::logHas(page, "OndalineGrabber"));

    json selected = dump(sim, "selected");
    const json& rows = (*shownTable(selected))["rows"];
    EXPECT_EQ(rows[1]["height"], 121.0);
    EXPECT_EQ(rows[1]["toolbar"], json({9, 5, 17, 5, 2}));
    EXPECT_EQ(rows[1]["backgroundColor"], json({1.0, 1.0, 1.0, 1.0}));
    EXPECT_EQ(rows[1]["alignment"], 1);
    EXPECT_EQ(rows[0]["height"], 40.0);
    EXPECT_EQ(rows[0]["backgroundColor"], json({0.5, 0.5, 0.5, 1.0}));

    json playing = dump(sim, "playing");
    ASSERT_EQ(playing["players"].size(), 1u);
    EXPECT_EQ(playing["players"][0]["what"], memo("Recording 1"));
    EXPECT_TRUE(playing["players"][0]["playing"]);

    json sheet = dump(sim, "sheet");
    ASSERT_EQ(sheet["sheets"].size(), 1u);
    EXPECT_EQ(sheet["sheets"][0]["items"], json({memo("Recording 1")}));

    // The rename moves the file and both entries to the new name.
    json renamed = dump(sim, "renamed");
    EXPECT_EQ(listed(renamed, "/share"), std::vector<std::string>{"Recording 1.m4a"});
    EXPECT_EQ(listed(renamed, kRecordings), (std::vector<std::string>{"Alpha.m4a", "Kitchen.m4a"}));
    json reminders = plistOf(sim, "reminders-renamed");
    EXPECT_TRUE(reminders.contains("Kitchen") && reminders.size() == 1) << reminders.dump();
    EXPECT_EQ(plistOf(sim, "autoplay-renamed"), json({{"Kitchen", "TRUE"}}));
    EXPECT_EQ(rowTitles(*shownTable(renamed)), (std::vector<std::string>{"Alpha", "Kitchen"}));

    // Renaming onto another memo's name changes nothing.
    json refused = dump(sim, "refused");
    EXPECT_EQ(rowTitles(*shownTable(refused)), (std::vector<std::string>{"Alpha", "Kitchen"}));
    EXPECT_EQ(listed(refused, kRecordings), (std::vector<std::string>{"Alpha.m4a", "Kitchen.m4a"}));
    EXPECT_EQ(plistOf(sim, "reminders-refused"), reminders);
    EXPECT_EQ(plistOf(sim, "autoplay-refused"), json({{"Kitchen", "TRUE"}}));
    EXPECT_EQ(probe(sim, memo("Alpha")).codec, "aac");
    ASSERT_EQ(refused["alerts"].size(), 1u);
    EXPECT_EQ(refused["alerts"][0]["title"], "Cannot Rename");

    // The menu button closes the page and stops list playback.
    json closed = dump(sim, "closed");
    EXPECT_EQ(shownTable(closed), nullptr);
    for (const auto& p : closed["players"])
        EXPECT_FALSE(p["playing"]);

    // A swipe and "Delete" remove the memo's row, file and both entries.
    json deleted = dump(sim, "deleted");
    ASSERT_NE(shownTable(deleted), nullptr);
    EXPECT_EQ(rowTitles(*shownTable(deleted)), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(listed(deleted, kRecordings), std::vector<std::string>{"Alpha.m4a"});
    EXPECT_EQ(plistOf(sim, "reminders-deleted"), json::object());
    EXPECT_EQ(plistOf(sim, "autoplay-deleted"), json::object());
}

TEST(MemosRun, OddEntriesOfTheFolderListAndAMemoThatIsNotAudioPlaysNothing) {
    SimRun sim;
    const auto folder = sim.device(kRecordings);
    std::filesystem::create_directories(folder / "sub.folder");
    for (const char* name : {".hidden", "noext", "junk.m4a", "caf\xE9.m4a"})
        std::ofstream(folder / name) << "not audio";
    std::string playEach;
    for (int i = 0; i < 5; ++i)
        playEach += "row-select " + std::to_string(i) + "\ntoolbar play\n";
    auto r = run(sim, kSetUp + kOpenMemoPage + "dump {page}\n" + playEach + "dump {played}\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    json page = dump(sim, "page");
    const json* table = shownTable(page);
    ASSERT_NE(table, nullptr);
    std::vector<std::string> titles = rowTitles(*table);
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles,
              (std::vector<std::string>{".hidden", "caf\xEF\xBF\xBD", "junk", "noext", "sub"}));
    // Nothing plays, and the only new lines are the five selections.
    json played = dump(sim, "played");
    EXPECT_TRUE(played["players"].empty());
    ASSERT_EQ(played["log"].size(), page["log"].size() + 5);
    for (std::size_t i = page["log"].size(); i < played["log"].size(); ++i)
        EXPECT_EQ(played["log"][i]["text"], "didSelectRowAtIndexPath");
}

namespace {

std::vector<std::string> sortedListing(const json& state, const std::string& folder) {
    std::vector<std::string> names = listed(state, folder);
    std::sort(names.begin(), names.end());
    return names;
}

bool dark(const json& state) {
    return state["display"] == "off" || state["backlight"].get<double>() == 0.0;
}

// The live phone, killed with SIGKILL about `held` seconds into a memo.
void killLivePhoneDuringAMemo(const SimRun& sim, double held) {
    simtest::LivePhone phone(sim.file(""), sim.root().string());
    phone.type("pref visualizer true\nrespring\nwait 500ms\ntouch down 160 284\n");
    const auto scratch = sim.device(memo("a"));
    for (int i = 0; i < 400 && !std::filesystem::exists(scratch); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(scratch)) << "no memo began";
    std::this_thread::sleep_for(std::chrono::duration<double>(held));
    const int status = phone.end(true);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

} // namespace

// A memo that something other than the lift stops is neither lost nor recorded over: the next
// memo first keeps it as the next "Recording N", and nothing holds the backlight any more.
TEST(MemosRun, AnInterruptedMemoIsKeptPlayableAndTheLockScreenDimsAgain) {
    struct Case {
        const char* what;
        std::string interruption; // after a 4 s hold; ends on a lit lock screen, finger up
        bool prompted;            // the interruption ends the memo with its save prompt
        bool killed;              // instead, the live phone dies during the memo
    };
    const Case cases[] = {
        {"display off", "display off\ntouch up\ndisplay on\n", false, false},
        {"lock button", "lockbutton\ntouch up\nlockbutton\n", false, false},
        {"page 0", "page 0\ntouch up\npage 1\n", false, false},
        {"unlock", "unlock\ntouch up\nlock\n", false, false},
        {"respring", "respring\nwait 500ms\n", false, false},
        // A cancelled press ends like a lift. A second hold under its prompt (beside the alert)
        // records nothing; "Yes" keeps the first memo.
        {"platform cancel", "touch-cancel\npress 10 284 2s\ndump {underPrompt}\nalert-tap Yes\n",
         true, false},
        // The next boot finds the recording the kill left.
        {"SIGKILL of the live phone", "", false, true},
    };
    for (const auto& c : cases) {
        SimRun sim;
        // Held from the recogniser's begin, 0.25 s into the press; the live phone's from the
        // scratch file's appearance.
        const double held = c.killed ? 3 : 4 - 0.25;
        if (c.killed) killLivePhoneDuringAMemo(sim, held);
        const std::string before = c.killed
                                       ? "mic tone 440 -20\nboot\nwait 500ms\n"
                                       : kSetUp + "touch down 160 284\nwait 4s\n" + c.interruption;
        auto r = run(sim, before +
                              "wait 12s\ndump {idle}\ndisplay on\n"
                              "press 160 284 1s\ndump {next}\nalert-tap Yes\nls " +
                              kRecordings + "\ndump {after}\n");
        ASSERT_EQ(r.exitCode, 0) << c.what << ": " << r.errors;

        EXPECT_TRUE(dark(dump(sim, "idle"))) << c.what << ": the backlight is still held";
        json next = dump(sim, "next");
        ASSERT_EQ(next["alerts"].size(), 1u) << c.what;
        EXPECT_EQ(next["alerts"][0]["text"], "Recording 2") << c.what;
        json after = dump(sim, "after");
        EXPECT_EQ(logCount(after, "Kept interrupted memo as Recording 1"), c.prompted ? 0u : 1u)
            << c.what;
        EXPECT_EQ(sortedListing(after, kRecordings),
                  (std::vector<std::string>{"Recording 1.m4a", "Recording 2.m4a"}))
            << c.what;
        const Probe first = probe(sim, memo("Recording 1"));
        EXPECT_EQ(first.codec, "aac") << c.what;
        EXPECT_GE(first.duration, held - 1.5) << c.what;
        // The live phone runs on the wall clock: its kill may come late on a busy machine.
        EXPECT_LE(first.duration, held + (c.killed ? 1.0 : 0.3)) << c.what;
        EXPECT_NEAR(probe(sim, memo("Recording 2")).duration, 0.75, 0.1) << c.what;
        if (c.prompted) {
            json underPrompt = dump(sim, "underPrompt");
            EXPECT_EQ(logCount(underPrompt, "Starting Memo..."), 1u);
            EXPECT_EQ(logCount(underPrompt, "Gesture Started"), 1u);
            ASSERT_EQ(underPrompt["alerts"].size(), 1u);
            EXPECT_EQ(underPrompt["alerts"][0]["text"], "Recording 1");
        }
    }
}

TEST(MemosRun, AMemoRecordsAtFullVisibilityAndItsSaveLetsTheScreenDim) {
    SimRun sim;
    auto r = run(
        sim, kSetUp + "pref visibility 1\nrespring\nwait 500ms\npress 160 284 1s\ndump {prompt}\n"
                      "alert-tap Yes\nwait 12s\ndump {idle}\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    json prompt = dump(sim, "prompt");
    ASSERT_EQ(prompt["alerts"].size(), 1u);
    EXPECT_EQ(prompt["alerts"][0]["title"], "Save Recording?");
    expectBarsLook(prompt, kBlue, 1.0, "after the memo");
    EXPECT_NEAR(probe(sim, memo("Recording 1")).duration, 0.75, 0.1);
    EXPECT_TRUE(dark(dump(sim, "idle")));
}

TEST(MemosRun, AFreshFirstRunMakesItsFoldersWithoutWriteForOthers) {
    ::umask(022);
    SimRun sim;
    auto r = run(sim, kSetUp + "press 160 284 1s\nalert-tap Yes\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    for (const char* folder :
         {"/var/mobile/Library/Ondaline", "/var/mobile/Library/Ondaline/timers", kRecordings}) {
        const auto status = std::filesystem::status(sim.device(folder));
        EXPECT_EQ(status.type(), std::filesystem::file_type::directory) << folder;
        EXPECT_EQ(static_cast<unsigned>(status.permissions()), 0755u) << folder; // drwxr-xr-x
    }
}

namespace {

// How this process can get a private mount namespace: as root, or in a user namespace of its
// own; empty when neither works here.
std::string privateMountPrefix() {
    for (const char* prefix : {"unshare --mount --propagation private",
                               "unshare --user --map-root-user --mount --propagation private"})
        if (std::system((std::string(prefix) + " true 2>/dev/null").c_str()) == 0) return prefix;
    return {};
}

// Runs `setup` and then `script` (both as for `run`) with the mobile user's data folder
// (/var/mobile, its own partition on the phone) on a tmpfs of 256 KB, mounted in a private mount
// namespace of a child process and, when asked, remounted read-only between the two. The system
// part of the root, where the add-on's package is installed, stays on the ordinary disk. The disk's files are copied to the usual root afterwards; the exit code is
// the script's, or -1 when the setup failed (its errors in setup-errors.txt).
simtest::Run runOnSmallDisk(const SimRun& sim, const std::string& prefix, const std::string& setup,
                            const std::string& script, bool readOnly) {
    std::ofstream(sim.file("setup.txt")) << expand(sim, setup);
    std::ofstream(sim.file("script.txt")) << expand(sim, script);
    const std::string disk = sim.file("disk").string(),
                      tool = std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim run ";
    const std::string userData = disk + "/var/mobile";
    std::filesystem::create_directories(userData);
    std::ofstream(sim.file("disk.sh"))
        << "mount -t tmpfs -o size=256k ondaline '" << userData << "' || exit 3\n"
        << tool << "'" << sim.file("setup.txt").string() << "' --root '" << disk << "' 2>'"
        << sim.file("setup-errors.txt").string() << "' || exit 4\n"
        << (readOnly ? "mount -o remount,ro '" + userData + "' || exit 3\n" : "") << tool << "'"
        << sim.file("script.txt").string() << "' --root '" << disk << "' 2>'"
        << sim.file("stderr.txt").string() << "'\n"
        << "code=$?\ncp -a '" << disk << "/.' '" << sim.root().string() << "/'\nexit $code\n";
    const int status = std::system((prefix + " sh '" + sim.file("disk.sh").string() + "'").c_str());
    simtest::Run r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r.exitCode == 3 || r.exitCode == 4) r.exitCode = -1;
    std::ifstream err(sim.file(r.exitCode == -1 ? "setup-errors.txt" : "stderr.txt"));
    r.errors.assign(std::istreambuf_iterator<char>(err), {});
    return r;
}

// Seconds of audio that decode from a file of the device.
double decodedSeconds(const SimRun& sim, const std::string& phonePath) {
    const std::string pcm =
        testsupport::capture("ffmpeg -v quiet -i '" + sim.device(phonePath).string() +
                             "' -map 0:a:0 -ac 1 -ar 8000 -f s16le -");
    return static_cast<double>(pcm.size()) / (2 * 8000);
}

// Copies of both lists taken with `get`, named "reminders-WHEN" and "autoplay-WHEN".
std::string listCopies(const std::string& when) {
    return std::string("get ") + kReminders + " <reminders-" + when + ">\nget " + kAutoPlay +
           " <autoplay-" + when + ">\n";
}

// Memos on a small disk of their own; skipped where no private mount namespace can be had.
class MemosOnSmallDisk : public ::testing::Test {
protected:
    void SetUp() override {
        prefix = privateMountPrefix();
        if (prefix.empty())
            GTEST_SKIP() << "no private mount namespace here (neither as root nor in a user "
                            "namespace), so no small or read-only disk";
    }
    std::string prefix;
    SimRun sim;
};

} // namespace

TEST_F(MemosOnSmallDisk, AMemoThatFillsTheDiskIsSavedPlayableUpToWhereTheDiskFilled) {
    auto r = runOnSmallDisk(sim, prefix, kSetUp,
                            "mic tone 440 -20\nboot\nwait 500ms\ntouch down 160 284\nwait 90s\n"
                            "touch up\ndump {prompt}\nalert-tap Yes\nls " +
                                std::string(kRecordings) + "\ndump {saved}\n",
                            false);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    json prompt = dump(sim, "prompt");
    ASSERT_EQ(prompt["alerts"].size(), 1u);
    EXPECT_EQ(prompt["alerts"][0]["title"], "Save Recording?");
    json saved = dump(sim, "saved");
    EXPECT_EQ(listed(saved, kRecordings), std::vector<std::string>{"Recording 1.m4a"});
    EXPECT_TRUE(simtest::logHas(saved, "Starting Memo..."));
    // The memo took what the disk had left, and what it wrote plays: its bytes at the memo
    // recorder's 32 kbit/s (which the encoder overshoots a little, and to which each half-second
    // fragment adds its index: about 4400 bytes a second in all), less the last second or so
    // that the full disk cut off.
    const auto bytes = std::filesystem::file_size(sim.device(memo("Recording 1")));
    EXPECT_GT(bytes, 200'000u) << "the memo did not fill the disk";
    const double played = decodedSeconds(sim, memo("Recording 1"));
    EXPECT_GE(played, static_cast<double>(bytes) / 4500 - 1.5);
    EXPECT_LT(played, 90);
}

TEST_F(MemosOnSmallDisk, RenameAndDeleteOnAReadOnlyDiskLeaveListFilesAndRemindersAsTheyWere) {
    const std::string rename = "toolbar edit\nalert-type Moved\nalert-tap Rename\nalert-tap OK\n";
    auto r = runOnSmallDisk(sim, prefix,
                            kSetUp +
                                "press 160 284 1s\nalert-type Kept\nalert-tap Yes\n"
                                "press 160 284 1s\nalert-tap \"Yes With Reminder\"\npicker 0 1\n"
                                "tap-button Auto\ntap-button Set\n" +
                                listCopies("before"),
                            "mic tone 440 -20\nboot\nwait 500ms\n" + kOpenMemoPage +
                                "dump {page}\nrow-select 0\n" + rename + "row-select 1\n" + rename +
                                "dump {renamed}\nrow-delete 0\nalert-tap OK\n"
                                "row-delete 1\nalert-tap OK\n" +
                                "dump {deleted}\nrespring\nwait 500ms\n" + kOpenMemoPage +
                                "dump {respring}\n" + listCopies("after"),
                            true);
    ASSERT_EQ(r.exitCode, 0) << r.errors;

    const std::vector<std::string> memos = {"Kept", "Recording 1"};
    for (const char* when : {"page", "renamed", "deleted", "respring"}) {
        json state = dump(sim, when);
        const json* table = shownTable(state);
        ASSERT_NE(table, nullptr) << when;
        std::vector<std::string> titles = rowTitles(*table);
        std::sort(titles.begin(), titles.end());
        EXPECT_EQ(titles, memos) << when;
    }
    json deleted = dump(sim, "deleted");
    std::size_t renames = 0, deletes = 0;
    for (const auto& l : deleted["log"]) {
        const std::string t = l["text"];
        // The rename's record is written before anything else, so its write is what fails
        // first; each refusal is told in an alert.
        renames += t.rfind("Cannot Rename: ", 0) == 0 && t.find("Read-only") != std::string::npos;
        deletes += t.rfind("Cannot Delete: ", 0) == 0 && t.find("Read-only") != std::string::npos;
    }
    EXPECT_EQ(renames, 2u);
    EXPECT_EQ(deletes, 2u);
    for (const char* name : {"Kept", "Recording 1"})
        EXPECT_EQ(probe(sim, memo(name)).codec, "aac") << name;
    EXPECT_FALSE(exists(sim, memo("Moved")));
    const json reminders = plistOf(sim, "reminders-before");
    EXPECT_TRUE(reminders.contains("Recording 1")) << reminders.dump();
    EXPECT_EQ(plistOf(sim, "reminders-after"), reminders);
    EXPECT_EQ(plistOf(sim, "autoplay-before"), json({{"Recording 1", "TRUE"}}));
    EXPECT_EQ(plistOf(sim, "autoplay-after"), json({{"Recording 1", "TRUE"}}));
}

TEST(MemosRun, ARemovedRecordingsFolderIsMadeAgainByTheNextMemo) {
    SimRun sim;
    ASSERT_EQ(run(sim, kSetUp).exitCode, 0);
    ASSERT_TRUE(std::filesystem::remove(sim.device(kRecordings)));
    // The next boot is no first run for the store: the metering file is there.
    auto r = run(sim, "mic tone 440 -20\nboot\nwait 500ms\npress 160 284 1s\nalert-tap Yes\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NEAR(probe(sim, memo("Recording 1")).duration, 0.75, 0.1);
}
