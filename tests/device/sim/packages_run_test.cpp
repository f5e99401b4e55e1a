// The add-on's package through ondaline-sim in each of the phone's layouts: the first boot
// installs the built package of the layout, `install` upgrades it to a newer version (the user's
// memo and settings byte for byte as they were), `packages` lists it, the script's `remove` takes
// it out, and after a respring the hooking framework no longer loads it nor the Settings app
// lists its pane.
#include "tests/device/sim/SimTool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using simtest::SimTool;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct LayoutCase {
    std::string name;   // --layout
    std::string prefix; // where the layout keeps the system folders
    std::string stage;  // the built package's staged tree
};

void PrintTo(const LayoutCase& layout, std::ostream* os) {
    *os << layout.name;
}

const char* const kMemo = "/var/mobile/Library/Ondaline/timers/recordings/Walk.m4a";
const char* const kSettings =
    "/var/mobile/Library/Preferences/com.Kestrow.OndalinePreferences.plist";

std::size_t logCount(const json& state, const std::string& text) {
    std::size_t n = 0;
    for (const auto& line : state["log"])
        n += line["text"].get<std::string>().find(text) != std::string::npos;
    return n;
}

std::vector<std::string> packageNames(const json& state) {
    std::vector<std::string> names;
    for (const auto& p : state["packages"])
        names.push_back(p["package"]);
    return names;
}

class PackagesRun : public ::testing::TestWithParam<LayoutCase> {
protected:
    [[nodiscard]] fs::path device(const std::string& phonePath) const {
        return tool.file("root") / phonePath.substr(1);
    }
    [[nodiscard]] std::string bytes(const std::string& phonePath) const {
        std::ifstream in(device(phonePath), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    SimTool tool;
};

} // namespace

TEST_P(PackagesRun, InstalledUpgradedAndRemovedKeepingTheUsersData) {
    const LayoutCase& l = GetParam();
    const std::string layout = " --root root --layout " + l.name;
    const std::string bundle = l.prefix + "/Library/PreferenceBundles/OndalinePreferences.bundle";
    const std::string addon = l.prefix + "/Library/MobileSubstrate/DynamicLibraries/Ondaline.so";

    // A phone in use: the built package installed by the first boot, a memo saved, a setting.
    tool.write("use.txt", "mic tone 440 -20\nboot\npref visualizer true\nrespring\nwait 500ms\n"
                          "press 160 284 1s\nalert-type Walk\nalert-tap Yes\nsettings open\n"
                          "dump used.json\n");
    auto r = tool.run("run use.txt --quiet" + layout);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const json used = json::parse(tool.read("used.json"));
    EXPECT_EQ(used["layout"], l.name);
    EXPECT_EQ(logCount(used, "MobileSubstrate: loaded " + addon), 2u); // boot and respring
    // The Settings app finds the entry and opens the pane from the layout's folders.
    ASSERT_EQ(used["settings"]["entries"].size(), 1u) << used["settings"].dump();
    EXPECT_EQ(used["settings"]["open"], true);
    const std::string memo = bytes(kMemo), settings = bytes(kSettings);
    ASSERT_FALSE(memo.empty());
    ASSERT_FALSE(settings.empty());

    // A newer version, without one of the old files and with a new one.
    fs::copy(l.stage, tool.file("v2"), fs::copy_options::recursive);
    std::string control = tool.read("v2/DEBIAN/control");
    std::smatch version;
    ASSERT_TRUE(std::regex_search(control, version, std::regex("Version: (\\S+)")));
    const std::string older = version[1], newer = older + ".1";
    control.replace(version.position(1), older.size(), newer);
    tool.write("v2/DEBIAN/control", control);
    fs::remove(tool.file("v2" + bundle + "/help/usage.md"));
    tool.write("v2" + bundle + "/help/changes.md", "what changed");
    r = tool.run("install v2" + layout);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.out.find("upgraded com.kestrow.ondaline from " + older + " to " + newer),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(device(bundle + "/help/usage.md")));
    EXPECT_TRUE(fs::is_regular_file(device(bundle + "/help/changes.md")));
    EXPECT_EQ(bytes(kMemo), memo);
    EXPECT_EQ(bytes(kSettings), settings);

    // Listed by the root's database, whose layout `packages` finds by itself.
    r = tool.run("packages --root root");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("ii  com.kestrow.ondaline +" +
                          std::regex_replace(newer, std::regex("\\."), "\\.") + " ")))
        << r.out;

    // Removed while the phone runs: still loaded until the respring, then gone.
    tool.write("remove.txt", "boot\nremove com.kestrow.ondaline\ndump before.json\nrespring\n"
                             "dump after.json\n");
    r = tool.run("run remove.txt --quiet --package none" + layout);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const json before = json::parse(tool.read("before.json"));
    const json after = json::parse(tool.read("after.json"));
    EXPECT_EQ(logCount(before, "MobileSubstrate: loaded " + addon), 1u);
    EXPECT_EQ(logCount(after, "MobileSubstrate: loaded"), 1u) << "loaded again after the respring";
    EXPECT_EQ(logCount(after, "dpkg: removed com.kestrow.ondaline " + newer), 1u);
    EXPECT_TRUE(after["settings"]["entries"].empty()) << after["settings"].dump();
    for (const std::string& name : packageNames(after))
        EXPECT_NE(name, "com.kestrow.ondaline");
    EXPECT_EQ(packageNames(after).size(), 2u); // the phone's own
    for (const std::string& gone : {addon, bundle + "/OndalinePreferences", bundle})
        EXPECT_FALSE(fs::exists(fs::symlink_status(device(gone)))) << gone;
    EXPECT_EQ(bytes(kMemo), memo);
    EXPECT_EQ(bytes(kSettings), settings);

    // The subcommand removes as the script command does; a second time there is nothing to remove.
    ASSERT_EQ(tool.run("install v2" + layout).exitCode, 0);
    r = tool.run("remove com.kestrow.ondaline --root root");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.out.find(addon), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(device(addon)));
    r = tool.run("remove com.kestrow.ondaline --root root");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errors.find("it is not installed"), std::string::npos) << r.errors;
    EXPECT_EQ(bytes(kMemo), memo);
}

// Each layout refuses the other's build of the package, before anything is written.
TEST_P(PackagesRun, ThePackageOfTheOtherLayoutIsRefused) {
    const LayoutCase& l = GetParam();
    const std::string other = l.name == "rootful" ? "rootless" : "rootful";
    const std::string deb = std::string(ONDALINE_BINARY_DIR) + "/lib/ondaline/Ondaline" +
                            (other == "rootless" ? "-rootless" : "") + ".deb";
    auto r = tool.run("install " + deb + " --root root --layout " + l.name);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errors.find("it is built for the " + other + " layout"), std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find("this device's layout is " + l.name + "; nothing was installed"),
              std::string::npos)
        << r.errors;
    EXPECT_FALSE(
        fs::exists(tool.file("root/Library/MobileSubstrate/DynamicLibraries/Ondaline.so")));
    EXPECT_FALSE(fs::exists(tool.file("root/var/jb/usr/lib/TweakInject/Ondaline.so")));
}

// A device root on a disk of 1 MiB (a tmpfs in a private mount namespace; skipped where none can
// be had): the built package needs more, so it is refused before any of its files is written.
TEST_P(PackagesRun, APackageTheDiskHasNoRoomForIsRefusedBeforeAnythingIsWritten) {
    const LayoutCase& l = GetParam();
    std::string prefix;
    for (const char* candidate : {"unshare --mount --propagation private",
                                  "unshare --user --map-root-user --mount --propagation private"})
        if (std::system((std::string(candidate) + " true 2>/dev/null").c_str()) == 0) {
            prefix = candidate;
            break;
        }
    if (prefix.empty()) GTEST_SKIP() << "no private mount namespace here, so no small disk";
    const std::string deb = std::string(ONDALINE_BINARY_DIR) + "/lib/ondaline/Ondaline" +
                            (l.name == "rootless" ? "-rootless" : "") + ".deb";
    fs::create_directories(tool.file("root"));
    tool.write("disk.sh", "mount -t tmpfs -o size=1m ondaline root || exit 3\n" +
                              std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim install " +
                              deb + " --root root --layout " + l.name +
                              "\necho exit=$?\n"
                              "find root -type f | sort\n");
    simtest::ToolRun r;
    const std::string dir = tool.dir().string();
    r.exitCode =
        std::system(("cd '" + dir + "' && " + prefix + " sh disk.sh >out.txt 2>err.txt").c_str());
    r.out = tool.read("out.txt");
    r.errors = tool.read("err.txt");
    ASSERT_NE(r.out.find("exit=1"), std::string::npos) << r.out << r.errors;
    EXPECT_NE(r.errors.find("on the device's disk, which has"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("nothing was installed"), std::string::npos) << r.errors;
    EXPECT_EQ(r.out.find("Ondaline"), std::string::npos) << r.out; // neither a file nor a .dpkg-new
    EXPECT_NE(r.out.find("/lib/dpkg/status"), std::string::npos) << r.out; // the phone's own
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PackagesRun,
    ::testing::Values(LayoutCase{"rootful", "", ONDALINE_BINARY_DIR "/package/Ondaline"},
                      LayoutCase{"rootless", "/var/jb",
                                 ONDALINE_BINARY_DIR "/package/Ondaline-rootless"}),
    [](const ::testing::TestParamInfo<LayoutCase>& layoutCase) { return layoutCase.param.name; });

// What install writes is on disk before it is relied on, read with strace (skipped where strace
// is not installed): each file flushed before its rename into place, then its folder; the
// database's list and status each written under a temporary name, flushed, renamed, and their
// folder flushed after the rename.
TEST(PackagesDurability, InstallFlushesEachFileAndTheDatabaseBeforeAndAfterItsRename) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    SimTool tool;
    const std::string dir = tool.dir().string();
    const std::string command =
        // (A leak checker cannot work under strace: it is off for the traced program.)
        "cd '" + dir +
        "' && ASAN_OPTIONS=detect_leaks=0 strace -f -o trace.txt "
        "-e trace=openat,fsync,rename " +
        std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim install " + ONDALINE_BINARY_DIR +
        "/lib/ondaline/Ondaline.deb --root root >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> lines;
    std::istringstream trace(tool.read("trace.txt"));
    for (std::string line; std::getline(trace, line);)
        lines.push_back(line);
    // The index of the first line at or after `from` that matches.
    auto find = [&](std::size_t from, const std::string& pattern) {
        const std::regex re(pattern);
        for (std::size_t i = from; i < lines.size(); ++i)
            if (std::regex_search(lines[i], re)) return i;
        return lines.size();
    };
    // "openat(... "PATH", ...) = FD" gives FD; an fsync of that FD must come before `before` and
    // before the number is handed out again.
    auto flushedBetween = [&](std::size_t opened, std::size_t before) {
        std::smatch fd;
        if (opened >= lines.size() ||
            !std::regex_search(lines[opened], fd, std::regex("= (\\d+)$")))
            return false;
        const std::size_t reused = find(opened + 1, "openat\\(.*= " + fd[1].str() + "$");
        return find(opened, "fsync\\(" + fd[1].str() + "\\)") < std::min(before, reused);
    };
    const std::string so = "root/Library/MobileSubstrate/DynamicLibraries/Ondaline.so";
    const std::size_t written = find(0, "openat\\(.*\"" + so + "\\.dpkg-new\"");
    const std::size_t moved =
        find(written, "rename\\(\"" + so + "\\.dpkg-new\", \"" + so + "\"\\)");
    ASSERT_LT(moved, lines.size()) << tool.read("trace.txt");
    // The database says "half-installed" after the files are written and before the first one
    // moves into place.
    const std::size_t firstWritten = find(0, "openat\\(.*\\.dpkg-new\"");
    const std::size_t firstMoved = find(0, "rename\\(\"[^\"]*\\.dpkg-new\"");
    EXPECT_LT(find(firstWritten, "rename\\(\"root/var/lib/dpkg/\\.status\\.tmp-[^\"]*\", "
                                 "\"root/var/lib/dpkg/status\"\\)"),
              firstMoved);
    EXPECT_TRUE(flushedBetween(written, moved));
    const std::size_t folder = find(
        moved,
        "openat\\(.*\"root/Library/MobileSubstrate/DynamicLibraries\", O_RDONLY[^)]*O_DIRECTORY");
    EXPECT_LT(folder, lines.size());
    EXPECT_TRUE(flushedBetween(folder, lines.size()));
    for (const std::string name : {"info/com.kestrow.ondaline.list", "status"}) {
        SCOPED_TRACE(name);
        const std::string path = "root/var/lib/dpkg/" + name;
        const std::string temporary =
            std::regex_replace(path, std::regex("[^/]+$"), "\\.$&\\.tmp-");
        const std::size_t opened = find(0, "openat\\(.*\"" + temporary);
        const std::size_t renamed =
            find(opened, "rename\\(\"" + temporary + "[^\"]*\", \"" + path + "\"\\)");
        ASSERT_LT(renamed, lines.size());
        EXPECT_TRUE(flushedBetween(opened, renamed));
        const std::string parent = path.substr(0, path.rfind('/'));
        const std::size_t parentOpened =
            find(renamed, "openat\\(.*\"" + parent + "\", O_RDONLY[^)]*O_DIRECTORY");
        EXPECT_TRUE(flushedBetween(parentOpened, lines.size()));
    }
}
