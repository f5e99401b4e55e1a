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
        script.replace(at, end - at + 1,
                       sim.dumpPath(script.substr(at + 1, end - at - 1) + ".json"));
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
json plistFile(const SimRun& sim, const std::string& phonePath) {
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
        for (const auto& r : (*table)["rows"])
            titles.push_back(r["title"]);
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
    const std::pair<const char*, const char*> disks[] = {{"full", "No space left on device"},
                                                         {"readonly", "Read-only file system"}};
    for (const auto& [disk, why] : disks) {
        SimRun sim;
        auto r = runScript(sim, kSetUp + "disk " + disk +
                                    "\ntouch down 160 284\nwait 1s\ndump {pressed}\ntouch up\n"
                                    "wait 100ms\nls " +
                                    kFolder +
                                    "\ndump {after}\ndisk ok\npress 160 284 1s\n"
                                    "dump {started}\n");
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        const json pressed = dumped(sim, "pressed");
        const auto bars = barViews(pressed);
        ASSERT_EQ(bars.size(), 13u) << disk;
        for (const auto& bar : bars)
            EXPECT_NE(bar["backgroundColor"], kRecordingRed) << disk;
        EXPECT_EQ(simtest::countTimers(pressed, "checkPeak2"), 0u) << disk;
        const auto said = logLinesStartingWith(pressed, "Could not start the memo: ");
        ASSERT_EQ(said.size(), 1u) << disk;
        EXPECT_NE(said[0].find(why), std::string::npos) << said[0];
        EXPECT_TRUE(logLinesStartingWith(pressed, "Starting Memo...").empty()) << disk;
        EXPECT_EQ(pressed["caption"], std::string("Memo not started: ") + why);
        const json after = dumped(sim, "after");
        EXPECT_TRUE(after["alerts"].empty()) << disk << ": no prompt for a memo that never was";
        const auto listing = logLinesStartingWith(after, std::string("ls ") + kFolder);
        ASSERT_EQ(listing.size(), 1u);
        EXPECT_EQ(listing[0].find("a.m4a"), std::string::npos) << listing[0];
        const json started = dumped(sim, "started");
        EXPECT_EQ(started["alerts"].size(), 1u) << disk << ": a memo once the disk is well again";
        EXPECT_EQ(started["caption"], "") << disk;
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
    EXPECT_FALSE(
        std::filesystem::exists(sim.device("/var/mobile/Library/Ondaline/.sound1.m4a.part")));
}

namespace {

// "Recording 1" saved with a reminder panel open, as "Yes With Reminder" leaves it.
const std::string kMemoWithPanel = kSetUp + "press 160 284 1s\nalert-tap \"Yes With Reminder\"\n";

bool panelShown(const json& state) {
    return !state["pickers"].empty() && state["pickers"][0]["shown"] == true;
}

} // namespace

// "Set" and "Auto" on a full disk: the list's file stays as it was, the panel stays open with the
// row as it was, and an alert says why; once the disk has room again the same buttons work.
TEST(MemoDisk, AReminderOrAutoPlayTheFullDiskDoesNotTakeLeavesAllAsItWasAndSaysWhy) {
    struct Case {
        const char* button;
        const char* title;
        const char* list;
    };
    for (const Case& c : {Case{"Set", "Cannot Set Reminder", kReminders},
                          Case{"Auto", "Cannot Change Auto-Play", kAutoPlay}}) {
        SimRun sim;
        auto r = runScript(sim, kMemoWithPanel + "picker 0 1\ndisk full\ntap-button " + c.button +
                                    "\ndump {refused}\nalert-tap OK\ndump {after}\ndisk ok\n"
                                    "tap-button " +
                                    c.button + "\ndump {taken}\n");
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        const json refused = dumped(sim, "refused");
        ASSERT_EQ(refused["alerts"].size(), 1u) << c.button;
        EXPECT_EQ(refused["alerts"][0]["title"], c.title);
        const std::string message = refused["alerts"][0]["message"];
        EXPECT_NE(message.find("\"Recording 1\""), std::string::npos) << message;
        EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
        EXPECT_TRUE(panelShown(dumped(sim, "after"))) << c.button << ": the panel stays as it was";
        const json taken = dumped(sim, "taken");
        EXPECT_TRUE(taken["alerts"].empty()) << c.button;
        const json list = plistFile(sim, c.list);
        ASSERT_TRUE(list.is_object()) << c.button;
        EXPECT_TRUE(list.contains("Recording 1")) << c.button << ": taken once the disk had room";
    }
    // And with the disk full to the end, the file keeps what it held.
    SimRun sim;
    auto r = runScript(sim, kMemoWithPanel + "disk full\ntap-button Set\nalert-tap OK\n"
                                             "tap-button Auto\nalert-tap OK\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(plistFile(sim, kReminders), json::object());
    EXPECT_EQ(plistFile(sim, kAutoPlay), json::object());
}

// Deleting on a full disk is how room is made: the file goes, and with the room it freed the
// lists are written too. A row whose file is not there is not reported as deleted.
TEST(MemoDisk, ADeleteOnAFullDiskWorksAndADeleteWithoutAFileIsRefused) {
    SimRun sim;
    auto r = runScript(sim, kMemoWithPanel +
                                "picker 0 1\ntap-button Auto\ntap-button Set\n"
                                "press 160 284 1s\nalert-type Gone\nalert-tap Yes\n"
                                "rm " +
                                memoFile("Gone") + "\n" + kOpenPage +
                                "disk full\ndump {page}\nrow-delete 0\ndump {deleted}\n"
                                "disk ok\nrow-delete 0\ndump {missing}\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(titlesShown(dumped(sim, "page")), (std::vector<std::string>{"Recording 1", "Gone"}));
    const json deleted = dumped(sim, "deleted");
    EXPECT_TRUE(deleted["alerts"].empty());
    EXPECT_EQ(titlesShown(deleted), std::vector<std::string>{"Gone"});
    EXPECT_FALSE(std::filesystem::exists(sim.device(memoFile("Recording 1"))));
    EXPECT_EQ(plistFile(sim, kReminders), json::object());
    EXPECT_EQ(plistFile(sim, kAutoPlay), json::object());
    const json missing = dumped(sim, "missing");
    ASSERT_EQ(missing["alerts"].size(), 1u);
    EXPECT_EQ(missing["alerts"][0]["title"], "Cannot Delete");
    EXPECT_NE(missing["alerts"][0]["message"].get<std::string>().find("no audio file"),
              std::string::npos);
    EXPECT_EQ(titlesShown(missing), std::vector<std::string>{"Gone"});
}

// A kill while the memo recorder's stop rewrites the memo (its copy ".a.m4a.part" written, not
// yet renamed over "a.m4a"): the next start removes the copy, the memo plays from its
// fragmented file, and no row shows the copy.
TEST(MemoDisk, AKillDuringTheStopTimeRewriteLeavesNoGhostRow) {
    SimRun sim;
    // The stop's changes: the copy created (1), renamed over the memo (2).
    auto killed =
        runScript(sim, kSetUp + "touch down 160 284\nwait 2s\ndisk kill-at 2\ntouch up\n");
    EXPECT_NE(killed.exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists(sim.device(std::string(kFolder) + ".a.m4a.part")));
    auto r = runScript(sim, "mic tone 440 -20\nboot\nwait 500ms\n" + kOpenPage + "dump {page}\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const json page = dumped(sim, "page");
    EXPECT_EQ(titlesShown(page), std::vector<std::string>{"a"});
    EXPECT_FALSE(std::filesystem::exists(sim.device(std::string(kFolder) + ".a.m4a.part")));
    EXPECT_NEAR(seconds(sim, memoFile("a")), 1.75, 0.1);
    EXPECT_EQ(logLinesStartingWith(page, "Removed the unfinished ").size(), 1u);
}

// A kill at each change a rename makes: its record (a temporary file, its rename), the reminders
// list (the same two), the auto-play list (the same two), the audio file's move, the record's
// removal; and no kill. At the next start the lists and the file agree: the memo, its reminder
// and its auto-play flag all under the old name (rolled back) or all under the new one.
TEST(MemoDisk, AKillAtEachStepOfARenameLeavesTheListsAndTheFileAgreeingAfterTheNextStart) {
    for (int step = 1; step <= 9; ++step) {
        SimRun sim;
        ASSERT_EQ(runScript(sim, kMemoWithPanel + "picker 0 1\ntap-button Auto\ntap-button Set\n")
                      .exitCode,
                  0);
        const json reminderBefore = plistFile(sim, kReminders);
        (void)runScript(sim, "mic tone 440 -20\nboot\nwait 500ms\n" + kOpenPage +
                                 "row-select 0\ntoolbar edit\nalert-type Moved\ndisk kill-at " +
                                 std::to_string(step) + "\nalert-tap Rename\n");
        auto r =
            runScript(sim, "mic tone 440 -20\nboot\nwait 500ms\n" + kOpenPage + "dump {next}\n");
        ASSERT_EQ(r.exitCode, 0) << step << ": " << r.errors;
        // Until the file has moved the rename is rolled back; from then on it is completed.
        const std::string name = step <= 7 ? "Recording 1" : "Moved";
        const std::string other = step <= 7 ? "Moved" : "Recording 1";
        EXPECT_TRUE(std::filesystem::exists(sim.device(memoFile(name)))) << step;
        EXPECT_FALSE(std::filesystem::exists(sim.device(memoFile(other)))) << step;
        const json reminders = plistFile(sim, kReminders);
        EXPECT_EQ(reminders, json({{name, reminderBefore["Recording 1"]}})) << step;
        EXPECT_EQ(plistFile(sim, kAutoPlay), json({{name, "TRUE"}})) << step;
        EXPECT_EQ(titlesShown(dumped(sim, "next")), std::vector<std::string>{name}) << step;
        for (const auto& entry :
             std::filesystem::directory_iterator(sim.device("/var/mobile/Library/Ondaline/timers")))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".") ||
                         entry.path().filename() == "OndalineRename.plist")
                << step << ": " << entry.path().filename();
    }
}

namespace {

// The system calls of a script read with strace (-y: every descriptor with its file's path).
std::vector<std::string> tracedCalls(const SimRun& sim, const std::string& script) {
    std::ofstream(sim.file("traced.txt")) << script;
    const std::string trace = sim.file("trace.txt").string();
    // LeakSanitizer cannot work under a tracer; a sanitizer build leaves it out here.
    const std::string command =
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -y -qq -o '" +
        trace + "' -e trace=fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat " +
        std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim run '" +
        sim.file("traced.txt").string() + "' --root '" + sim.root().string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> calls;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        calls.push_back(line);
    return calls;
}

// The first call at or after `from` that is `syscall` and names every one of `paths`; npos
// when there is none.
std::size_t findCall(const std::vector<std::string>& calls, std::size_t from,
                     std::initializer_list<const char*> syscalls,
                     std::initializer_list<std::string> paths) {
    for (std::size_t i = from; i < calls.size(); ++i) {
        const std::string& c = calls[i];
        bool named = false;
        for (const char* s : syscalls)
            named = named || c.find(std::string(" ") + s + "(") != std::string::npos;
        for (const std::string& p : paths)
            named = named && c.find(p) != std::string::npos;
        if (named) return i;
    }
    return std::string::npos;
}

} // namespace

// What the user is told is saved is on the disk: each save, rename, delete and reminder set
// syncs the file before its rename and the folder after it (or after the removal).
TEST(MemoDisk, SavesRenamesDeletesAndRemindersSyncTheFileThenRenameThenSyncTheFolder) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed here";
    SimRun sim;
    ASSERT_EQ(runScript(sim, kSetUp).exitCode, 0);
    const auto calls = tracedCalls(
        sim, "mic tone 440 -20\nboot\nwait 500ms\n"
             "press 160 284 1s\nalert-type Kept\nalert-tap Yes\n"
             "press 160 284 1s\nalert-tap \"Yes With Reminder\"\npicker 0 1\ntap-button Set\n" +
                 kOpenPage +
                 "row-select 0\ntoolbar edit\nalert-type Moved\nalert-tap Rename\n"
                 "row-delete 1\n");
    ASSERT_FALSE(calls.empty());
    const std::string root = std::filesystem::canonical(sim.root()).string();
    const std::string timers = root + "/var/mobile/Library/Ondaline/timers";
    const std::string recordings = timers + "/recordings";
    const auto npos = std::string::npos;
    auto syncOf = [&](std::size_t from, const std::string& path) {
        return findCall(calls, from, {"fsync"}, {"<" + path + ">"});
    };
    auto renamed = [&](std::size_t from, const std::string& a, const std::string& b) {
        return findCall(calls, from, {"rename", "renameat", "renameat2"}, {a, b});
    };
    // The memo's stop-time rewrite: the copy synced, renamed over the scratch file, folder.
    const std::string scratch = recordings + "/a.m4a", copy = recordings + "/.a.m4a.part";
    const std::size_t copySynced = syncOf(0, copy);
    ASSERT_NE(copySynced, npos);
    const std::size_t copyRenamed = renamed(copySynced, "\"" + copy + "\"", "\"" + scratch + "\"");
    ASSERT_NE(copyRenamed, npos);
    EXPECT_NE(syncOf(copyRenamed, recordings), npos);
    // "Yes": the scratch file moved to the memo's name, then the folder.
    const std::size_t saved = renamed(copyRenamed, "\"" + scratch + "\"", "Kept.m4a\"");
    ASSERT_NE(saved, npos);
    EXPECT_LT(syncOf(copyRenamed, scratch), saved) << "the file synced before its move";
    EXPECT_NE(syncOf(saved, recordings), npos);
    // "Set", the rename's record and lists: each list through a synced temporary file.
    for (const char* list :
         {"OndalineTimers.plist", "OndalineRename.plist", "OndalineAuto.plist"}) {
        const std::string temp = timers + "/." + list + ".tmp-";
        const std::size_t tempSynced = findCall(calls, 0, {"fsync"}, {"<" + temp});
        ASSERT_NE(tempSynced, npos) << list;
        const std::size_t listRenamed = renamed(tempSynced, temp, "/" + std::string(list) + "\"");
        ASSERT_NE(listRenamed, npos) << list;
        EXPECT_NE(syncOf(listRenamed, timers), npos) << list;
    }
    // The rename's move, the record's removal, and the delete: each followed by its folder.
    const std::size_t moved = renamed(0, "Kept.m4a\"", "Moved.m4a\"");
    ASSERT_NE(moved, npos);
    EXPECT_LT(syncOf(saved, recordings + "/Kept.m4a"), moved) << "the file synced before its move";
    EXPECT_NE(syncOf(moved, recordings), npos);
    const std::size_t recordGone =
        findCall(calls, moved, {"unlink", "unlinkat"}, {"OndalineRename.plist\""});
    ASSERT_NE(recordGone, npos);
    EXPECT_NE(syncOf(recordGone, timers), npos);
    const std::size_t deleted =
        findCall(calls, recordGone, {"unlink", "unlinkat"}, {"Recording 1.m4a\""});
    ASSERT_NE(deleted, npos);
    EXPECT_NE(syncOf(deleted, recordings), npos);
}

// A rename the disk refuses (full: its record cannot be written; read-only: nothing can) gets
// the "Cannot Rename" alert saying why, and a delete on a read-only disk "Cannot Delete"; the
// row, the file and both lists stay as they were.
TEST(MemoDisk, ARenameOrADeleteTheDiskRefusesLeavesAllAsItWasWithAnAlert) {
    const std::pair<const char*, const char*> disks[] = {{"full", "No space left on device"},
                                                         {"readonly", "Read-only file system"}};
    for (const auto& [disk, why] : disks) {
        SimRun sim;
        ASSERT_EQ(runScript(sim, kMemoWithPanel + "picker 0 1\ntap-button Auto\ntap-button Set\n")
                      .exitCode,
                  0);
        const json reminders = plistFile(sim, kReminders), autoPlay = plistFile(sim, kAutoPlay);
        const std::string deleteTry =
            std::string(disk) == "readonly" ? "row-delete 0\ndump {deleted}\nalert-tap OK\n" : "";
        auto r =
            runScript(sim, "mic tone 440 -20\nboot\nwait 500ms\n" + kOpenPage + "disk " + disk +
                               "\nrow-select 0\ntoolbar edit\nalert-type Moved\n"
                               "alert-tap Rename\ndump {renamed}\nalert-tap OK\n" +
                               deleteTry + "dump {end}\n");
        ASSERT_EQ(r.exitCode, 0) << disk << ": " << r.errors;
        std::vector<std::pair<std::string, std::string>> refusals = {{"renamed", "Cannot Rename"}};
        if (!deleteTry.empty()) refusals.emplace_back("deleted", "Cannot Delete");
        for (const auto& [when, title] : refusals) {
            const json state = dumped(sim, when);
            ASSERT_EQ(state["alerts"].size(), 1u) << disk << " " << when;
            EXPECT_EQ(state["alerts"][0]["title"], title) << disk;
            const std::string message = state["alerts"][0]["message"];
            EXPECT_NE(message.find(why), std::string::npos) << message;
        }
        EXPECT_EQ(titlesShown(dumped(sim, "end")), std::vector<std::string>{"Recording 1"}) << disk;
        EXPECT_GT(seconds(sim, memoFile("Recording 1")), 0.5) << disk;
        EXPECT_FALSE(std::filesystem::exists(sim.device(memoFile("Moved")))) << disk;
        EXPECT_EQ(plistFile(sim, kReminders), reminders) << disk;
        EXPECT_EQ(plistFile(sim, kAutoPlay), autoPlay) << disk;
    }
}

// What kills leave in the store's folders, put right when the store is prepared at the next
// start: a rewrite's complete copy whose memo is gone is finished into the memo, every other
// temporary file is removed, and none of them is ever a row.
TEST(MemoDisk, TheNextStartFinishesOrRemovesThePlatformsTemporaryFiles) {
    SimRun sim;
    ASSERT_EQ(
        runScript(sim, kSetUp + "press 160 284 2s\nalert-type Kept\nalert-tap Yes\n").exitCode, 0);
    const auto folder = sim.device(kFolder);
    const auto timers = sim.device("/var/mobile/Library/Ondaline/timers");
    std::filesystem::rename(folder / "Kept.m4a", folder / ".Lost.m4a.part");
    std::ofstream(folder / ".Torn.m4a.part") << "half a rewrite";
    std::ofstream(timers / ".OndalineTimers.plist.tmp-4242-7") << "<plist";
    auto r = runScript(sim, "mic tone 440 -20\nboot\nwait 500ms\n" + kOpenPage + "dump {page}\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(titlesShown(dumped(sim, "page")), std::vector<std::string>{"Lost"});
    EXPECT_NEAR(seconds(sim, memoFile("Lost")), 1.75, 0.1);
    for (const auto& left : {folder / ".Lost.m4a.part", folder / ".Torn.m4a.part",
                             folder / "Torn.m4a", timers / ".OndalineTimers.plist.tmp-4242-7"})
        EXPECT_FALSE(std::filesystem::exists(left)) << left;
    EXPECT_EQ(plistFile(sim, kReminders), json::object()) << "the list itself is untouched";
}
