/*
 * Writes settings files in good, odd and broken forms, loads them with loadPreferences() and
 * checks what the shared preferences object and its readers prefBool, prefFloat and prefEquals
 * then give. The order is to put bytes at kPreferencesPath under a temporary device root, load,
 * and only then ask. The loaded dictionary, the form flags, the device root and the system log
 * outlive a single check, so tests reset them, replace them or compare with an earlier count. The
 * last test drives the same load through changes on disk, to show that a kept parse is not used
 * after its file has changed.
 */
#include "settings/FormFlags.h"
#include "settings/Preferences.h"
#include "platform/foundation/ParsedFileCache.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace ondaline;

namespace {

// GoogleTest builds a new fixture for each test, so each starts with a device root of its own and
// no settings file from the test before.
class SettingsStore : public ::testing::Test {
protected:
    testsupport::TempRoot root;
    std::string file() const { return root.host(kPreferencesPath).string(); }
    // Writes the settings file with Python's plistlib, as another property-list tool would.
    void writeWithPlistlib(const std::string& dictLiteral, const char* format) {
        // Python sits in the shell's single quotes and its strings in double quotes, so
        // dictLiteral must contain no single quote. The format is the name of a plistlib constant,
        // such as FMT_XML.
        std::string cmd = "python3 -c 'import plistlib; plistlib.dump(" + dictLiteral + ", open(\"" +
                          file() + "\", \"wb\"), fmt=plistlib." + format + ")'";
        // A fatal assertion returns from this helper only; the calling test goes on to its next
        // line.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};

} // namespace

TEST_F(SettingsStore, FirstLoadCreatesTheFileWithExactlyTheSixDefaultStrings) {
    loadPreferences();
    ASSERT_TRUE(preferences);
    ASSERT_TRUE(defaultPrefs);
    EXPECT_NE(preferences.get(), defaultPrefs.get()); // a copy, not the same object
    // A separate reader checks the file. The items are printed as a list, so key order is compared
    // too, and the closing True says that each value is a string, FALSE and .4 included.
    std::string dumped = testsupport::capture(
        "python3 -c 'import plistlib,json; d=plistlib.load(open(\"" + file() +
        "\",\"rb\")); print(json.dumps(list(d.items())), all(isinstance(v,str) for v in d.values()))'");
    EXPECT_EQ(dumped, "[[\"tColor\", \"blueColor\"], [\"visibility\", \".4\"], [\"form\", \"bars\"], "
                      "[\"visualizer\", \"FALSE\"], [\"musicOnly\", \"FALSE\"], "
                      "[\"holdGesture\", \"TRUE\"]] True\n");
    EXPECT_FALSE(prefBool("visualizer"));
    EXPECT_TRUE(prefEquals("form", "bars"));
    EXPECT_FLOAT_EQ(prefFloat("visibility"), 0.4f);
    EXPECT_TRUE(prefBool("holdGesture"));
    // The file's key is musicOnly, so this asks for an absent key, which reads as false.
    EXPECT_FALSE(prefBool("onlyMusic"));
}

TEST_F(SettingsStore, ADeletedFileIsRecreatedAndAnExistingOneIsNeverMerged) {
    loadPreferences();
    std::filesystem::remove(file());
    loadPreferences();
    EXPECT_TRUE(std::filesystem::exists(file()));
    // The defaults have holdGesture TRUE and visibility .4, so false and 0 below show that nothing
    // was filled in from them.
    writeWithPlistlib("{\"form\": \"circles\"}", "FMT_XML");
    loadPreferences();
    EXPECT_TRUE(prefEquals("form", "circles"));
    EXPECT_FALSE(prefBool("holdGesture")); // missing stays missing
    EXPECT_EQ(prefFloat("visibility"), 0.0f);
}

// The defaults are all strings, while this file holds a real boolean and a real number; the same
// readers must take both kinds.
TEST_F(SettingsStore, ReadsBooleansAndNumbersWrittenByThePane) {
    writeWithPlistlib("{\"visualizer\": True, \"visibility\": 0.75}", "FMT_BINARY");
    loadPreferences();
    EXPECT_TRUE(prefBool("visualizer"));
    EXPECT_FLOAT_EQ(prefFloat("visibility"), 0.75f);
}

TEST_F(SettingsStore, InterpretsValuesByTheFixedRules) {
    struct Case {
        const char* literal; // a Python value
        bool asBool;
        float asFloat;
    };
    // For strings, the bool cases fit a scan past spaces, a sign and zeros to the next character:
    // 7 in " -007" and t in "+0t" give true, the point in ".4" gives false. The float is the
    // leading number, so 2.5kg gives 2.5 and TRUE gives 0. An array is neither, and reads as false
    // and 0.
    const Case cases[] = {
        {"\"TRUE\"", true, 0.0f},  {"\"FALSE\"", false, 0.0f}, {"\"YES\"", true, 0.0f},
        {"\"NO\"", false, 0.0f},   {"\"1\"", true, 1.0f},      {"\"0\"", false, 0.0f},
        {"\"\"", false, 0.0f},     {"\" -007\"", true, -7.0f}, {"\"+0t\"", true, 0.0f},
        {"\".4\"", false, 0.4f},   {"\"2.5kg\"", true, 2.5f},  {"\"kg\"", false, 0.0f},
        {"True", true, 1.0f},      {"False", false, 0.0f},     {"3", true, 3.0f},
        {"0.0", false, 0.0f},      {"[1]", false, 0.0f},
    };
    for (const auto& c : cases) {
        writeWithPlistlib(std::string("{\"k\": ") + c.literal + "}", "FMT_XML");
        loadPreferences();
        EXPECT_EQ(prefBool("k"), c.asBool) << c.literal;
        EXPECT_FLOAT_EQ(prefFloat("k"), c.asFloat) << c.literal;
    }
    EXPECT_FALSE(prefBool("absent"));
}

TEST_F(SettingsStore, BadFilesReadAsNullAndAreNotRewritten) {
    std::string binary = [&] {
        writeWithPlistlib("{\"visualizer\": True, \"form\": \"bars\"}", "FMT_BINARY");
        return root.read(kPreferencesPath);
    }();
    std::string badOffsets = binary;
    badOffsets[badOffsets.size() - 9] = '\x7f'; // offset-table start points past the end
    // The bytes include a zero, so the case below passes the array's size less its terminator;
    // built from the pointer alone, the string would stop after three bytes.
    static const char kRandom[] = "\x8f\x01\xfe\x00\x42garbage\xff\x13";
    std::string nested = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // The arrays are opened and never closed. A parser that recursed once for each level without a
    // limit could run out of stack here, whereas the load has to return with null.
    for (int i = 0; i < 100000; ++i) nested += "<array>";
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"truncated binary", binary.substr(0, binary.size() / 2)},
        {"random bytes", std::string(kRandom, sizeof kRandom - 1)},
        {"array root", "<plist version=\"1.0\"><array><string>a</string></array></plist>"},
        {"string root", "<plist version=\"1.0\"><string>visualizer</string></plist>"},
        {"offsets outside", badOffsets},
        {"deeply nested", nested},
        {"10 MB", std::string(10 * 1024 * 1024, 'x')},
    };
    for (const auto& [name, bytes] : cases) {
        root.write(kPreferencesPath, bytes);
        loadPreferences();
        EXPECT_FALSE(preferences) << name;
        EXPECT_FALSE(prefBool("visualizer")) << name;
        // A missing file is made again with defaults, but an unreadable one must keep its bytes,
        // so the two cases have to stay apart in the load.
        EXPECT_EQ(root.read(kPreferencesPath), bytes) << name << " was rewritten";
    }
    writeWithPlistlib("{\"visualizer\": \"TRUE\"}", "FMT_XML"); // repaired
    loadPreferences();
    EXPECT_TRUE(prefBool("visualizer"));
}

// A corrupt file turns the add-on off: one log line says so, not one a load (the tick loads fifty
// times a second); once it reads again, the next failure is logged anew.
TEST_F(SettingsStore, AnUnreadableFileIsLoggedOncePerSpell) {
    auto logged = [] {
        int n = 0;
        for (const auto& line : foundation::SystemLog::shared().lines())
            n += line.text.find("Preferences unreadable: " + std::string(kPreferencesPath)) == 0;
        return n;
    };
    // The log belongs to the process and may already hold such lines from other tests, so only the
    // growth since here is checked.
    const int before = logged();
    root.write(kPreferencesPath, "not a property list");
    for (int i = 0; i < 50; ++i)
        loadPreferences();
    EXPECT_EQ(logged(), before + 1);
    writeWithPlistlib("{\"visualizer\": \"TRUE\"}", "FMT_XML");
    loadPreferences();
    EXPECT_TRUE(prefBool("visualizer"));
    EXPECT_EQ(logged(), before + 1);
    // This is a well-formed property list whose root is not a dictionary, and it counts as
    // unreadable too. The good load before it ended the first spell, so two more loads add exactly
    // one line.
    root.write(kPreferencesPath, "<plist version=\"1.0\"><array/></plist>");
    loadPreferences();
    loadPreferences();
    EXPECT_EQ(logged(), before + 2);
}

TEST_F(SettingsStore, FormFlagsAccumulateUntilReset) {
    writeWithPlistlib("{\"form\": \"bars\"}", "FMT_XML");
    loadPreferences();
    updateFormFlags();
    EXPECT_TRUE(formFlag(Form::bars));
    writeWithPlistlib("{\"form\": \"circles\"}", "FMT_XML");
    loadPreferences();
    updateFormFlags();
    EXPECT_TRUE(formFlag(Form::bars) && formFlag(Form::circles));
    resetFormFlags();
    EXPECT_FALSE(formFlag(Form::bars) || formFlag(Form::circles));
    // Names match exactly, case included, so "Bars" and "tda" set nothing. The flags are clear
    // from the reset above and no value here sets one, so the loop needs no reset.
    for (const char* value : {"random", "Bars", "tda", ""}) {
        writeWithPlistlib(std::string("{\"form\": \"") + value + "\"}", "FMT_XML");
        loadPreferences();
        updateFormFlags();
        EXPECT_FALSE(formFlag(Form::bars) || formFlag(Form::fullScreen) ||
                     formFlag(Form::circles) || formFlag(Form::shifter) || formFlag(Form::lotus) ||
                     formFlag(Form::blade) || formFlag(Form::revolver) || formFlag(Form::tdA))
            << value;
    }
    // formFlag gives a reference, and these pointers are read after later resets and updates, so
    // both must change the flags in place.
    const std::pair<const char*, bool*> names[] = {
        {"bars", &formFlag(Form::bars)},         {"fullScreen", &formFlag(Form::fullScreen)},
        {"circles", &formFlag(Form::circles)},   {"shifter", &formFlag(Form::shifter)},
        {"lotus", &formFlag(Form::lotus)},       {"blade", &formFlag(Form::blade)},
        {"revolver", &formFlag(Form::revolver)}, {"tdA", &formFlag(Form::tdA)},
    };
    for (const auto& [name, flag] : names) {
        writeWithPlistlib(std::string("{\"form\": \"") + name + "\"}", "FMT_XML");
        loadPreferences();
        // Updates only add flags, so clearing first makes sure a set flag comes from this name.
        resetFormFlags();
        updateFormFlags();
        EXPECT_TRUE(*flag) << name;
    }
}

namespace {

// The settings file holding only "form", written the way the pane's framework writes it.
void writeForm(const char* form) {
    Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
    d->setObject(NSString::stringWithUTF8String(form), "form");
    // The path is resolved under the current device root, so callers set that first. The true asks
    // for an atomic write: a new file is renamed over the old one, which gives it another inode.
    ASSERT_TRUE(d->writeToFile(kPreferencesPath, true));
}

// Replaces the file's bytes without a new inode: the same size, written over the old ones.
void rewriteInPlace(const std::filesystem::path& file, const std::string& from, const std::string& to) {
    // Opening for both reading and writing does not truncate, so the inode stays. Both strings
    // must have the same length: with a shorter one, old bytes would remain at the end of the
    // file.
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(io)), {});
    const auto at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, from.size(), to);
    // Reading and writing share one position, which the read left at the end; without this the
    // bytes would be appended.
    io.seekp(0);
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Plays one tick: load, then read the form. The bracketed answers keep a file that did not load
// apart from one without a string under "form".
std::string formRead() {
    loadPreferences();
    if (!preferences) return "(unreadable)";
    auto* s = cast<NSString>(preferences->objectForKey("form"));
    return s ? s->string() : "(none)";
}

} // namespace

// Every kind of change to the file on disk shows at the very next tick's load: for a file written
// a moment before (which the reader reads again at every load until it has settled) and for one
// that settled long before the change (which the reader, between changes, only stats).
TEST(SettingsStoreChanges, EveryChangeOnDiskShowsAtTheNextTick) {
    struct Change {
        const char* name;
        std::function<void(const std::filesystem::path&)> apply;
        const char* formAfter;
    };
    // Replacements made in place keep four bytes, hence "barz" and the space in "tdA ". Where the
    // file is only removed, the expected form equals the old one, because bars is also the
    // default.
    const Change changes[] = {
        {"replaced by the pane (a new file renamed over it)", [](auto&) { writeForm("lotus"); },
         "lotus"},
        {"rewritten in place, same size",
         [](auto& file) { rewriteInPlace(file, "bars", "barz"); }, "barz"},
        {"rewritten in place, same size, modification time put back",
         [](auto& file) {
             // The times are taken before the write and put back after it, so size, inode and
             // modification time all match the old file. The status-change time still moves, since
             // utimensat cannot set it back.
             struct stat before {};
             ASSERT_EQ(::stat(file.c_str(), &before), 0);
             rewriteInPlace(file, "bars", "tdA ");
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
         },
         "tdA "},
        {"truncated and written again, same size",
         [](auto& file) {
             // The contents are read first because opening with trunc empties the file. The
             // temporary stream closes at the end of its statement, so the bytes are on disk
             // before the next load.
             std::string bytes = testsupport::capture("cat '" + file.string() + "'");
             bytes.replace(bytes.find("bars"), 4, "shif");
             std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
         },
         "shif"},
        {"removed: made again with the defaults",
         [](auto& file) { std::filesystem::remove(file); }, "bars"},
        {"removed and made again by another writer",
         [](auto& file) {
             std::filesystem::remove(file);
             std::ofstream(file) << "<plist version=\"1.0\"><dict><key>form</key>"
                                    "<string>blade</string></dict></plist>";
         },
         "blade"},
        {"made unparsable", [](auto& file) { std::ofstream(file) << "<plist><dict>"; },
         "(unreadable)"},
    };
    // One device root for each change, so that the settled round needs one wait in all.
    std::vector<std::unique_ptr<testsupport::TempRoot>> roots;
    for (std::size_t i = 0; i < std::size(changes); ++i)
        roots.push_back(std::make_unique<testsupport::TempRoot>());
    // The second round uses the same roots again; writeForm replaces whatever the first round's
    // change left there, even the unparsable file.
    for (bool settled : {false, true}) {
        for (auto& root : roots) {
            foundation::DeviceRoot::set(root->path());
            writeForm("bars");
            if (settled) {
                ASSERT_EQ(formRead(), "bars"); // kept while it settles
            }
        }
        // The wait is the reader's settling time plus 20 ms, taken once after every root has been
        // written and loaded, not once for each change.
        if (settled)
            std::this_thread::sleep_for(std::chrono::nanoseconds(
                foundation::plist::ParsedFileCache::kSettledNanoseconds + 20'000'000));
        for (std::size_t i = 0; i < std::size(changes); ++i) {
            const Change& c = changes[i];
            foundation::DeviceRoot::set(roots[i]->path());
            // Repeated loads before the change let the reader fall back on what it kept, so a
            // stale answer would show in the check after it.
            for (int tick = 0; tick < 3; ++tick) ASSERT_EQ(formRead(), "bars") << c.name;
            c.apply(roots[i]->host(kPreferencesPath));
            EXPECT_EQ(formRead(), c.formAfter) << c.name << (settled ? " (settled)" : " (fresh)");
        }
    }
}
