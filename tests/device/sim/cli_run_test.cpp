// `ondaline-sim` as a newcomer meets it: the phone's layout made by the first boot from the built
// package, the Settings app's list, the `install` subcommand, what `run` says it wrote, the
// simulator's own files written safely, host files that must be regular files, and messages that
// say what is wrong, where, and what happens now.
#include "tests/device/sim/SimTool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>

using simtest::SimTool;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json readJson(const SimTool& tool, const std::string& name) {
    return json::parse(tool.read(name));
}

bool logHas(const json& state, const std::string& text) {
    for (const auto& line : state["log"])
        if (line["text"].get<std::string>().find(text) != std::string::npos) return true;
    return false;
}

const char* const kLayout[] = {
    "Library/MobileSubstrate/DynamicLibraries/Ondaline.so",
    "Library/MobileSubstrate/DynamicLibraries/Ondaline.plist",
    "Library/PreferenceBundles/OndalinePreferences.bundle/OndalinePreferences",
    "Library/PreferenceBundles/OndalinePreferences.bundle/Info.plist",
    "Library/PreferenceLoader/Preferences/OndalinePreferences.plist",
};

} // namespace

// The first boot installs the built package; the hooking framework loads the add-on from its
// filter (no path is given) and the Settings app lists the entry and opens the pane's bundle.
// An entry whose bundle is missing is left out, and the log says why.
TEST(SimCli, BootMakesThePhoneLayoutAndTheAddonAndPaneLoadFromIt) {
    SimTool tool;
    tool.write("other.plist", "<plist version=\"1.0\"><dict><key>entry</key><dict>"
                              "<key>bundle</key><string>Missing</string><key>label</key>"
                              "<string>Other</string></dict></dict></plist>");
    tool.write("s.txt", "boot\nput /Library/PreferenceLoader/Preferences/Other.plist other.plist\n"
                        "pref visualizer true\nrespring\nwait 0.5s\nsettings open\ndump d.json\n");
    auto r = tool.run("run s.txt --root root");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    for (const char* file : kLayout)
        EXPECT_TRUE(fs::is_regular_file(tool.file("root") / file)) << file;
    const json state = readJson(tool, "d.json");
    EXPECT_TRUE(logHas(state, "dpkg: installed com.kestrow.ondaline"));
    EXPECT_TRUE(logHas(
        state, "MobileSubstrate: loaded /Library/MobileSubstrate/DynamicLibraries/Ondaline.so"));
    EXPECT_TRUE(logHas(state, "Settings: left out \"Other\""));
    EXPECT_TRUE(logHas(state, "/Library/PreferenceBundles/Missing.bundle is not installed"));
    ASSERT_EQ(state["settings"]["entries"].size(), 1u) << state["settings"].dump();
    EXPECT_EQ(state["settings"]["entries"][0]["label"], "Ondaline");
    EXPECT_EQ(state["settings"]["open"], true);
    EXPECT_FALSE(state["settings"]["cells"].empty());
    // The add-on runs: the visualizer's elements stand in the lock screen.
    EXPECT_NE(state["views"].dump().find("_foregroundLockView"), std::string::npos);
}

// `install` puts a package into a root; a later run with no package boots what is there.
TEST(SimCli, InstallPutsThePackageIntoARootThatLaterRunsBoot) {
    SimTool tool;
    auto installed = tool.run(std::string("install ") + ONDALINE_BINARY_DIR
                              "/lib/ondaline/Ondaline.deb --root root");
    ASSERT_EQ(installed.exitCode, 0) << installed.errors;
    EXPECT_NE(installed.out.find("installed com.kestrow.ondaline"), std::string::npos);
    EXPECT_NE(installed.out.find("/Library/MobileSubstrate/DynamicLibraries/Ondaline.so"),
              std::string::npos);
    tool.write("s.txt", "boot\ndump d.json\n");
    auto r = tool.run("run s.txt --root root --package none");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const json state = readJson(tool, "d.json");
    EXPECT_FALSE(logHas(state, "dpkg: installed"));
    EXPECT_TRUE(logHas(state, "MobileSubstrate: loaded"));

    auto missing = tool.run("install nothing.deb --root root");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.errors.find("'nothing.deb': no such file"), std::string::npos)
        << missing.errors;
}

// A run says what it wrote, one line each; --quiet says nothing.
TEST(SimCli, RunListsTheFilesItWroteUnlessQuiet) {
    SimTool tool;
    tool.write("s.txt",
               "boot\nsnapshot shot.png\ndump d.json\n"
               "get /Library/MobileSubstrate/DynamicLibraries/Ondaline.plist filter.plist\n");
    auto r = tool.run("run s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.out, "wrote snapshot shot.png\nwrote dump d.json\nwrote copy of "
                     "/Library/MobileSubstrate/DynamicLibraries/Ondaline.plist at filter.plist\n");
    auto quiet = tool.run("run s.txt --quiet");
    ASSERT_EQ(quiet.exitCode, 0) << quiet.errors;
    EXPECT_EQ(quiet.out, "");
}

// A write that fails (here the file-size limit, as a full disk) is the command's error with its
// line, and what was there before is kept whole; a device in the way is refused, not replaced.
TEST(SimCli, AFailedWriteIsAScriptErrorAndKeepsTheOldFile) {
    SimTool tool;
    tool.write("d.json", "old");
    tool.write("s.txt", "boot\ndump d.json\n");
    auto r = tool.run("run s.txt --package none", "trap '' XFSZ; ulimit -f 8;");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.errors.find("s.txt:2: cannot write 'd.json': File too large"), std::string::npos)
        << r.errors;
    EXPECT_EQ(tool.read("d.json"), "old");
    tool.write("big", std::string(8192, 'x'));
    tool.write("s.txt", "put /big big\n");
    auto put = tool.run("run s.txt --package none", "trap '' XFSZ; ulimit -f 8;");
    EXPECT_EQ(put.exitCode, 2);
    EXPECT_NE(put.errors.find("s.txt:1: cannot copy 'big' to the device's /big: File too large; "
                              "the device's /big is unchanged"),
              std::string::npos)
        << put.errors;

    for (const char* command : {"dump /dev/full", "snapshot /dev/full", "video start /dev/full"}) {
        tool.write("s.txt", std::string("boot\n") + command + "\n");
        auto full = tool.run("run s.txt");
        EXPECT_EQ(full.exitCode, 2) << command;
        EXPECT_NE(full.errors.find("s.txt:2: cannot "), std::string::npos) << full.errors;
        EXPECT_NE(full.errors.find(" '/dev/full': it is "), std::string::npos) << full.errors;
        struct stat st {};
        ASSERT_EQ(stat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/full must stay a device";
    }
}

// Host files that are not regular files are refused at once (a FIFO would block for ever), and
// the messages say what stays as it was.
TEST(SimCli, HostInputsMustBeRegularFiles) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"wallpaper pipe",
         "s.txt:1: 'pipe' is a FIFO, not a regular file; the wallpaper is unchanged"},
        {"wallpaper folder", "s.txt:1: 'folder' is a folder, not a regular file"},
        {"wallpaper text.txt", "s.txt:1: 'text.txt' is not a PNG image"},
        {"mic file pipe",
         "s.txt:1: 'pipe' is a FIFO, not a regular file; the microphone is unchanged"},
        {"mic file text.txt", "s.txt:1: 'text.txt' does not decode as audio ("},
        {"put /x pipe",
         "s.txt:1: 'pipe' is a FIFO, not a regular file; the device's /x is unchanged"},
        {"pref-file pipe", "s.txt:1: 'pipe' is a FIFO, not a regular file"},
        {"pref-file missing", "s.txt:1: no such file 'missing'"},
    };
    for (const Case& c : cases) {
        SimTool tool;
        ASSERT_EQ(mkfifo(tool.file("pipe").c_str(), 0600), 0);
        fs::create_directories(tool.file("folder"));
        tool.write("text.txt", "not a picture, not a sound");
        tool.write("s.txt", std::string(c.line) + "\n");
        auto r = tool.run("run s.txt");
        EXPECT_EQ(r.exitCode, 2) << c.line;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.line << ": " << r.errors;
        EXPECT_EQ(r.errors.find("silence"), std::string::npos) << r.errors;
    }
}

TEST(SimCli, MessagesSayWhatIsWrongWhereAndWhatHappensNow) {
    struct Case {
        const char* args;
        std::string script;
        int exitCode;
        const char* message;
    } cases[] = {
        {"run s.txt", "ssreen 320 568\n", 2,
         "s.txt:1: unknown command 'ssreen' (did you mean 'screen'?)"},
        // A NUL in the line is shown, and the message goes on after it.
        {"run s.txt", std::string("bo\0gus\n", 7), 2,
         "s.txt:1: unknown command 'bo\\x00gus'; the commands are listed in ondaline-sim(1)"},
        {"run s.txt", "screen 20000 568 2\n", 2, "s.txt:1: the screen must be at most 32767"},
        {"run folder", "", 2, "folder:0: cannot read the script: it is not a regular file"},
        {"run s.txt --root /proc", "boot\n", 1, "cannot use '/proc' as the device root"},
        {"run s.txt --package nothing.deb", "boot\n", 2,
         "s.txt:1: the add-on's package 'nothing.deb' is missing"},
    };
    for (const Case& c : cases) {
        SimTool tool;
        fs::create_directories(tool.file("folder"));
        tool.write("s.txt", c.script);
        auto r = tool.run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << " " << c.script;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.script << ": " << r.errors;
    }
    SimTool tool;
    tool.write("s.txt", "boot\nwait 1s\nlockbuton\n");
    auto r = tool.run("run s.txt");
    EXPECT_NE(r.errors.find("s.txt:3: unknown command 'lockbuton' (did you mean 'lockbutton'?)"),
              std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find("the script stopped there"), std::string::npos) << r.errors;
}

// The console counts its lines, and the source given to --mic as one quoted word works.
TEST(SimCli, TheConsoleNamesItsLineAndMicTakesOneQuotedWord) {
    SimTool tool;
    auto r = tool.run("window --headless --mic \"tone 440 -20\" --seconds 5", "",
                      "wait 0.1s\nbogus\ndump d.json\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.errors.find("console:2: unknown command 'bogus'"), std::string::npos) << r.errors;
    EXPECT_EQ(readJson(tool, "d.json")["display"], "on");
}

// The device setting for the pad idiom reaches the share sheet's popover branch; the phone
// presents the sheet instead.
TEST(SimCli, ThePadIdiomSharesAMemoInAPopover) {
    for (const char* idiom : {"phone", "pad"}) {
        SCOPED_TRACE(idiom);
        SimTool tool;
        tool.write("s.txt", std::string("idiom ") + idiom +
                                "\nmic tone 440 -20\nboot\npref visualizer true\nrespring\n"
                                "wait 500ms\npress 160 284 1s\nalert-tap Yes\n"
                                "drag 20 540 20 140 300ms\nwait 400ms\nrow-select 0\n"
                                "toolbar share\ndump d.json\n");
        auto r = tool.run("run s.txt");
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        const json sheets = readJson(tool, "d.json")["sheets"];
        ASSERT_EQ(sheets.size(), 1u);
        const bool pad = std::string(idiom) == "pad";
        EXPECT_EQ(sheets[0]["popover"], pad);
        EXPECT_EQ(sheets[0]["presented"], !pad);
    }
}

// A refused rename says why in an alert, and the memo keeps its name.
TEST(SimCli, ARefusedRenameSaysWhyInAnAlert) {
    struct Case {
        std::string name;
        const char* message;
    } cases[] = {
        {"", "A memo needs a name."},
        {"..", "\"..\" cannot be a memo's name"},
        {"a/b", "\"a/b\" cannot be a memo's name"},
        {std::string(300, 'x'), "or be longer than 251 bytes"},
        {"Alpha", "A memo named \"Alpha\" already exists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimTool tool;
        tool.write("s.txt", "mic tone 440 -20\nboot\npref visualizer true\nrespring\nwait 500ms\n"
                            "press 160 284 1s\nalert-type Alpha\nalert-tap Yes\n"
                            "press 160 284 1s\nalert-tap Yes\n"
                            "drag 20 540 20 140 300ms\nwait 400ms\nrow-select 1\ntoolbar edit\n"
                            "alert-type \"" +
                                c.name +
                                "\"\nalert-tap Rename\ndump d.json\n"
                                "alert-tap OK\ndump after.json\n");
        auto r = tool.run("run s.txt");
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        const json alerts = readJson(tool, "d.json")["alerts"];
        ASSERT_EQ(alerts.size(), 1u) << alerts.dump();
        EXPECT_EQ(alerts[0]["title"], "Cannot Rename");
        EXPECT_NE(alerts[0]["message"].get<std::string>().find(c.message), std::string::npos)
            << alerts[0]["message"];
        EXPECT_NE(alerts[0]["message"].get<std::string>().find("\"Recording 1\" keeps its name."),
                  std::string::npos);
        EXPECT_EQ(alerts[0]["buttons"], json({"OK"}));
        EXPECT_TRUE(readJson(tool, "after.json")["alerts"].empty());
    }
}

// The command line's conventions, a case a line: the exit status the manual documents (0
// success, 1 the device could not be set up, 2 a usage or script error) and a message that names
// the problem. `input` is the script `run -` reads from standard input.
TEST(SimCli, CommandLineErrorsNameTheProblemWithTheDocumentedStatus) {
    struct Case {
        const char* args;
        const char* input;
        int status;
        const char* message; // in standard error, or standard output for status 0
    };
    const Case cases[] = {
        {"--version", "", 0, "ondaline-sim 1.0.0"},
        {"-V", "", 0, "ondaline-sim 1.0.0"},
        {"devices", "", 0, "capture devices (--mic device NAME):"},
        {"demo --help", "", 0, "Usage: ondaline-sim demo [OPTIONS]"},
        {"run -h", "", 0, "Usage: ondaline-sim run [OPTIONS] SCRIPT"},
        {"", "", 2,
         "ondaline-sim: a subcommand is needed: run, demo, window, install, pane, remove, "
         "packages, devices"},
        {"dmeo", "", 2, "unknown subcommand 'dmeo' (did you mean 'demo'?)"},
        {"demo --sedonds 5", "", 2, "unknown option '--sedonds' (did you mean '--seconds'?)"},
        {"--vesion", "", 2, "unknown option '--vesion' (did you mean '--version'?)"},
        {"window --mic", "", 2, "ondaline-sim window: --mic takes 1 to 3 values after it"},
        {"demo --seconds abc", "", 2, "ondaline-sim demo: --seconds: 'abc' is not a number"},
        {"demo --seconds 700", "", 2, "--seconds: 700 is out of range: it must be from 4 to 600"},
        {"demo --fps 2.5", "", 2, "--fps: '2.5' is not a whole number"},
        {"window --screen 320 tall", "", 2, "--screen: 'tall' is not a number"},
        {"window --autolock soon", "", 2, "--autolock: 'soon' is not a number"},
        {"window --companion enabld", "", 2, "(did you mean 'enabled'?)"},
        {"run", "", 2, "ondaline-sim run: SCRIPT is required"},
        {"run a.txt b.txt", "", 2, "unexpected argument 'b.txt'"},
        {"install Ondaline.deb", "", 2, "ondaline-sim install: --root is required"},
        {"run missing.txt", "", 2, "missing.txt:0: cannot read the script: no such file"},
        {"run -", "key p\n", 2, "stdin:1: 'key' is a command of the live window only"},
        {"run -", "boot\nsettings open\nsettings open\n",
         2, "stdin:3: the Settings app is open already (it shows the pane OndalinePreferences)"},
        {"run -", "mic device no-such-capture-device\n", 1, "stdin:1: no microphone: "},
        {"run - --root /proc/ondaline", "boot\n", 1, "cannot use '/proc/ondaline' as the device root"},
        {"window --headless --mic device no-such-capture-device --seconds 1", "", 1,
         "ondaline-sim window: no microphone: "},
    };
    for (const Case& c : cases) {
        SimTool tool;
        const auto r = tool.run(c.args, "", c.input);
        EXPECT_EQ(r.exitCode, c.status) << c.args << " " << c.input << r.errors;
        const std::string& said = c.status == 0 ? r.out : r.errors;
        EXPECT_NE(said.find(c.message), std::string::npos) << c.args << ": " << said;
        EXPECT_EQ(r.errors.find("ALSA lib"), std::string::npos) << "ALSA's own lines: " << r.errors;
        if (c.status != 0) {
            EXPECT_EQ(said.find(ONDALINE_BINARY_DIR), std::string::npos)
                << "no host path of the build: " << said;
        }
        EXPECT_EQ(r.errors.find("/tmp/"), std::string::npos) << "no temporary path: " << r.errors;
    }
}

// A value nobody reads is written all the same, with a warning naming it (and the near miss);
// the script still runs.
TEST(SimCli, ValuesNobodyReadsAreWarnedAbout) {
    SimTool tool;
    const auto r = tool.run("run -", "",
                            "pref visualizr true\npref form nosuch\npref tColor bleuColor\n"
                            "pref musicOnly true\nboot\npage 7\nmic tone 99999 -20\n"
                            "pref form circles\npage 0\nmic tone 440 -20\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    for (const char* warning : {
             "stdin:1: warning: 'visualizr' is a settings key that neither the add-on nor the "
             "pane reads (did you mean 'visualizer'?)",
             "stdin:2: warning: 'nosuch' is not a form the add-on knows",
             "stdin:3: warning: 'bleuColor' is not a colour the add-on knows (did you mean "
             "'blueColor'?)",
             "stdin:4: warning: 'musicOnly' is written among the add-on's defaults but read by "
             "nobody",
             "stdin:6: warning: page 7 does not exist",
             "stdin:7: warning: a tone of 99999 Hz is above half the microphone's sample rate",
         })
        EXPECT_NE(r.errors.find(warning), std::string::npos) << warning << "\n" << r.errors;
    for (const char* quiet : {"stdin:8:", "stdin:9:", "stdin:10:"})
        EXPECT_EQ(r.errors.find(quiet), std::string::npos) << r.errors;
    const auto live =
        tool.run("window --headless --mic tone 440 -20 --form nosuch --seconds 0.2");
    EXPECT_EQ(live.exitCode, 0) << live.errors;
    EXPECT_NE(live.errors.find("'nosuch' is not a form the add-on knows"), std::string::npos)
        << live.errors;
}

// Outputs go where the script says from any folder: a missing folder on the way is made, with one
// `wrote` line as for any output. `demo --out` takes a folder or the video's own name.
TEST(SimCli, OutputsMakeTheirFoldersAndDemoTakesAVideoName) {
    SimTool tool;
    const auto r = tool.run("run -", "", "boot\nsnapshot shots/today/a.png\ndump out/d.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.out, "wrote snapshot shots/today/a.png\nwrote dump out/d.json\n");
    EXPECT_TRUE(fs::is_regular_file(tool.file("shots/today/a.png")));
    EXPECT_TRUE(fs::is_regular_file(tool.file("out/d.json")));

    const auto demo = tool.run("demo --out show/my.mp4 --seconds 4 --fps 5 --quiet");
    ASSERT_EQ(demo.exitCode, 0) << demo.errors;
    EXPECT_EQ(demo.out, "show/my.mp4\nshow/my-forms.png\n");
    EXPECT_TRUE(fs::is_regular_file(tool.file("show/my.mp4")));
    EXPECT_TRUE(fs::is_regular_file(tool.file("show/my-forms.png")));
}
