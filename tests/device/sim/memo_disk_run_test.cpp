// Memos on a disk that fails, driven through `ondaline-sim run`: the simulated phone's /var/mobile
// made full, short of space or read-only, or the process killed at a chosen change of it (the
// `disk` command). Read back from the dumps, the device's files (ffprobe, python3's plistlib) and
// the log.
#include "tests/device/sim/SimRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using nlohmann::json;
using simtest::SimRun;

namespace {

constexpr const char* kFolder = "/var/mobile/Library/Ondaline/timers/recordings/";
constexpr const char* kReminders = "/var/mobile/Library/Ondaline/timers/OndalineTimers.plist";
constexpr const char* kAutoPlay = "/var/mobile/Library/Ondaline/timers/OndalineAuto.plist";
const std::string kSetUp = "mic tone 440 -20\nboot\npref visualizer true\nrespring\nwait 500ms\n";
const std::string kOpenPage = "drag 20 540 20 140 300ms\nwait 400ms\n";

std::string memoFile(const std::string& name) {
    return kFolder + name + ".m4a";
}

// Runs the script; "{name}" stands for the dump name.json.
simtest::Run runScript(const SimRun& sim, std::string script) {
    for (std::size_t at; (at = script.find('{')) != std::string::npos;) {
        const std::size_t end = script.find('}', at);
        script.replace(at, end - at + 1, sim.dumpPath(script.substr(at + 1, end - at - 1) + ".json"));
    }
    return sim.run(script);
}

json dumped(const SimRun& sim, const std::string& name) {
    return sim.dump(name + ".json");
}

std::vector<std::string> logLinesStartingWith(const json& state, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& l : state["log"]) {
        const std::string t = l["text"];
        if (t.rfind(prefix, 0) == 0) found.push_back(t);
    }
    return found;
}

// Seconds of audio in a device file as ffprobe reads its container; 0 when it is no audio.
double seconds(const SimRun& sim, const std::string& phonePath) {
    const std::string out = testsupport::capture(
        "ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" +
        sim.device(phonePath).string() + "' 2>/dev/null");
    return out.empty() || out[0] == 'N' ? 0 : std::stod(out);
}

// A property list of the device as JSON (dates as seconds since 1970), through python3's plistlib.
[[maybe_unused]] json plistFile(const SimRun& sim, const std::string& phonePath) {
    const std::string out = testsupport::capture(
        "python3 -c 'import plistlib,json,datetime,sys; d=plistlib.load(open(sys.argv[1],\"rb\")); "
        "print(json.dumps({k:(v.replace(tzinfo=datetime.timezone.utc).timestamp() "
        "if isinstance(v,datetime.datetime) else v) for k,v in d.items()}))' '" +
        sim.device(phonePath).string() + "'");
    return out.empty() ? json(nullptr) : json::parse(out);
}

const json* tableShown(const json& state) {
    for (const auto& t : state["tables"])
        if (t["shown"]) return &t;
    return nullptr;
}

std::vector<std::string> titlesShown(const json& state) {
    std::vector<std::string> titles;
    if (const json* table = tableShown(state))
        for (const auto& r : (*table)["rows"]) titles.push_back(r["title"]);
    return titles;
}

// The element views of the default form ("bars"), in the lock screen's foreground lock view.
std::vector<json> barViews(const json& state) {
    const json* lockView = simtest::viewInIvar(state, "_foregroundLockView");
    return lockView ? (*lockView)["subviews"].get<std::vector<json>>() : std::vector<json>{};
}

const json kRecordingRed = json::array({1.0, 0.0, 0.0, 1.0});

} // namespace

TEST(MemoDisk, AMemoThatCannotStartShowsNoRecordingLookAndSaysWhy) {
    const std::pair<const char*, const char*> disks[] = {
        {"full", "No space left on device"}, {"readonly", "Read-only file system"}};
    for (const auto& [disk, why] : disks) {
        SimRun sim;
        auto r = runScript(sim, kSetUp + "disk " + disk +
                                    "\ntouch down 160 284\nwait 1s\ndump {pressed}\ntouch up\n"
                                    "wait 100ms\ndump {after}\n");
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        const json pressed = dumped(sim, "pressed");
        const auto bars = barViews(pressed);
        ASSERT_EQ(bars.size(), 13u) << disk;
        for (const auto& bar : bars) EXPECT_NE(bar["backgroundColor"], kRecordingRed) << disk;
        EXPECT_EQ(simtest::countTimers(pressed, "checkPeak2"), 0u) << disk;
        const auto said = logLinesStartingWith(pressed, "Could not start the memo: ");
        ASSERT_EQ(said.size(), 1u) << disk;
        EXPECT_NE(said[0].find(why), std::string::npos) << said[0];
        EXPECT_TRUE(logLinesStartingWith(pressed, "Starting Memo...").empty()) << disk;
        const json after = dumped(sim, "after");
        EXPECT_TRUE(after["alerts"].empty()) << disk << ": no prompt for a memo that never was";
        EXPECT_FALSE(std::filesystem::exists(sim.device(memoFile("a")))) << disk;
    }
}

TEST(MemoDisk, AMemoCutByAFullDiskIsSavedAndItsPromptSaysHowMuchItHolds) {
    SimRun sim;
    // About 15 s of the memo recorder's 32 kbit/s fit; the press lasts 30 s.
    auto r = runScript(sim, kSetUp + "disk free 60000\npress 160 284 30s\ndump {prompt}\n"
                                     "alert-tap Yes\ndump {saved}\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const json prompt = dumped(sim, "prompt");
    ASSERT_EQ(prompt["alerts"].size(), 1u);
    EXPECT_EQ(prompt["alerts"][0]["title"], "Save Recording?");
    const std::string message = prompt["alerts"][0]["message"];
    const double kept = seconds(sim, memoFile("Recording 1"));
    EXPECT_GT(kept, 10);
    EXPECT_LT(kept, 20);
    const auto whole = static_cast<int>(kept);
    char expected[64];
    std::snprintf(expected, sizeof expected, "the disk filled: recorded %d:%02d", whole / 60,
                  whole % 60);
    EXPECT_EQ(message, expected);
    EXPECT_EQ(titlesShown(dumped(sim, "saved")).size(), 0u); // the page is not open; the file is
}

// At boot the lock screen makes a metering recorder on sound1.m4a, and another at display-on
// while the first still records; the display cycles. The newer recorder owns the file: the file
// on disk is the newest recording, it plays, and no stop fails.
TEST(MemoDisk, TheMeteringFileAfterTwoBootsAndADisplayCycleIsTheNewestRecording) {
    SimRun sim;
    ASSERT_EQ(runScript(sim, "mic tone 440 -20\nboot\nwait 2s\n").exitCode, 0);
    auto r = runScript(sim, "mic tone 440 -20\nboot\nwait 1s\ndisplay off\nwait 1s\n"
                            "display on\nwait 3s\ndisplay off\nwait 1s\ndump {end}\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const json end = dumped(sim, "end");
    EXPECT_TRUE(logLinesStartingWith(end, "AVAudioRecorder:").empty())
        << logLinesStartingWith(end, "AVAudioRecorder:")[0];
    const std::string metering = "/var/mobile/Library/Ondaline/sound1.m4a";
    EXPECT_NEAR(seconds(sim, metering), 3.0, 0.1) << "the recording of the last display-on";
    EXPECT_FALSE(std::filesystem::exists(sim.device("/var/mobile/Library/Ondaline/.sound1.m4a.part")));
}
