// The Settings app's list and what it opens: preference-loader entries as the add-on world writes
// them (isController in every form, panes that are only items), a pane's executable kept inside
// its bundle, and any pane previewed without its code.
#include "device/settings_app/SettingsApp.h"
#include "platform/foundation/Foundation.h"
#include "platform/preferences/PreferenceDomain.h"
#include "platform/preferences/SpecifierFile.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using settings_app::SettingsApp;

constexpr const char* kEntries = "/Library/PreferenceLoader/Preferences";
constexpr const char* kBundles = "/Library/PreferenceBundles";

// The body goes into the XML as it is, with no escaping, so callers must pass finished markup. A
// bare "&" or "<" in a label would make the whole file unreadable.
std::string plist(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">)" +
           body + "</plist>\n";
}

// Text in `more` lands inside the `entry` dictionary beside `cell` and `label`, while `outer`
// lands after it at the top level of the file, which is where `title` and `items` belong. An empty
// label still writes the key with an empty string, and the D.plist case below relies on that.
std::string entry(const std::string& label, const std::string& more,
                  const std::string& outer = "") {
    return plist("<dict><key>entry</key><dict><key>cell</key><string>PSLinkCell</string>"
                 "<key>label</key><string>" +
                 label + "</string>" + more + "</dict>" + outer + "</dict>");
}

class SettingsEntries : public ::testing::Test {
protected:
    // Puts the main run loop on a virtual clock with a fixed start before each test, so nothing
    // here depends on the time of day at which the suite runs.
    void SetUp() override { NSRunLoop::mainRunLoop()->useVirtualClock(1'750'000'000); }

    // The same property list written by the platform's binary writer.
    void writeBinary(const std::string& phonePath, const std::string& xml) {
        // The XML text is parsed first and the resulting dictionary written out again, so the
        // binary file has the same content as the text form. A failed ASSERT returns from this
        // helper alone: the calling test goes on and then fails on what it reads.
        const std::vector<std::uint8_t> bytes(xml.begin(), xml.end());
        Ref<NSDictionary> d = cast<NSDictionary>(foundation::plist::parse(bytes));
        ASSERT_TRUE(d);
        // Folders are made through the host path, whereas writeToFile below is given the phone
        // path. Mixing the two would write outside the temporary device root or look for a folder
        // that is not there.
        fs::create_directories(root.host(phonePath).parent_path());
        ASSERT_TRUE(d->writeToFile(phonePath, true, NSPropertyListFormat::Binary));
    }
    // Counts log lines, not occurrences: a line holding the fragment twice counts once. Tests
    // compare the result with 1, which catches a missing message as well as a repeated one, so the
    // fragment has to be specific enough that no unrelated line contains it.
    static std::size_t logCount(const std::string& fragment) {
        std::size_t n = 0;
        for (const auto& line : foundation::SystemLog::shared().lines())
            if (line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }
    // The built pane's bundle, copied into the device root under /Library/PreferenceBundles.
    fs::path installPane() {
        // PANE_PATH names the library inside the built bundle, so its parent folder is the bundle
        // to copy. The result is a host path, ready for std::filesystem calls and for
        // SettingsApp::open, not a phone path.
        const fs::path to = root.host(std::string(kBundles) + "/OndalinePreferences.bundle");
        fs::create_directories(to.parent_path());
        fs::copy(fs::path(PANE_PATH).parent_path(), to, fs::copy_options::recursive);
        return to;
    }
    // Replaces the whole Info.plist and keeps the principal class the same, so a test varies
    // nothing but the executable's name. The stream is a temporary that closes at the end of the
    // statement, which puts the file on disk before the next open reads it.
    void setExecutable(const fs::path& bundle, const std::string& name) {
        std::ofstream(bundle / "Info.plist", std::ios::trunc)
            << plist("<dict><key>CFBundleExecutable</key><string>" + name +
                     "</string><key>NSPrincipalClass</key>"
                     "<string>OndalinePreferencesListController</string></dict>");
    }

    // Built before SetUp runs and separately for each test, so files written by one test are not
    // found by the next. Its host() turns a phone path into the matching path under this root.
    testsupport::TempRoot root;
};

// ---- The list ----

TEST_F(SettingsEntries, IsControllerIsReadAsThePhoneReadsIt) {
    struct Case {
        const char* value; // the isController element; empty: no key
        bool expected;
    };
    // Numbers count as true when they are not zero, and strings are read by their wording in
    // either case of letter. For example, the seventh row becomes "Pane 6" with the string YES and
    // must read as true, while NO, 0 and an empty string must read as false.
    const Case cases[] = {
        {"<true/>", true},
        {"<false/>", false},
        {"<integer>1</integer>", true},
        {"<integer>0</integer>", false},
        {"<real>2.5</real>", true},
        {"<string>1</string>", true},
        {"<string>YES</string>", true},
        {"<string>yes</string>", true},
        {"<string>true</string>", true},
        {"<string>NO</string>", false},
        {"<string>0</string>", false},
        {"<string></string>", false},
        {"", false},
    };
    // An entry whose bundle is not installed is left out of the list, so the folder has to exist.
    // It can stay empty because reading the entries does not open the bundle.
    fs::create_directories(root.host(std::string(kBundles) + "/P.bundle"));
    std::map<std::string, bool> expected;
    int i = 0;
    for (const Case& c : cases) {
        const std::string label = "Pane " + std::to_string(i++);
        // Looks at the first character of the value: an empty C string leaves the key out
        // altogether. That is a different case from the row with an empty string element, where
        // the key is present and its value is empty.
        const std::string key = *c.value ? std::string("<key>isController</key>") + c.value : "";
        // The running number makes the label unique, and the label serves as both file name and
        // map key. With repeated labels, files would overwrite one another and cases would vanish
        // unnoticed.
        root.write(std::string(kEntries) + "/" + label + ".plist",
                   entry(label, "<key>bundle</key><string>P</string>" + key));
        expected[label] = c.expected;
    }
    // The binary encoding reads the same.
    writeBinary(std::string(kEntries) + "/Binary.plist",
                entry("Binary", "<key>bundle</key><string>P</string>"
                                "<key>isController</key><string>YES</string>"));
    expected["Binary"] = true;

    SettingsApp app;
    std::map<std::string, bool> read;
    for (const settings_app::Entry& e : app.readEntries())
        read[e.label] = e.isController;
    // Comparing whole maps also catches entries that are missing or extra: the 13 rows and the
    // binary file must give exactly 14 labels.
    EXPECT_EQ(read, expected);
}

TEST_F(SettingsEntries, AnEntryWithItemsOpensAsAListOfThemWithoutABundle) {
    // This text is passed as `outer`, so the title and the items sit beside the `entry`
    // dictionary, not inside it. The three items become cells 0, 1 and 2 in this order, and the
    // checks below use those indexes.
    const std::string items =
        "<key>title</key><string>Quick Pane</string><key>items</key><array>"
        "<dict><key>cell</key><string>PSGroupCell</string><key>label</key><string>Quick</string>"
        "<key>footerText</key><string>Written by hand.</string></dict>"
        "<dict><key>cell</key><string>PSSwitchCell</string><key>label</key><string>Fast</string>"
        "<key>defaults</key><string>com.example.quick</string><key>key</key><string>fast</string>"
        "<key>default</key><true/>"
        "<key>PostNotification</key><string>com.example.quick/changed</string></dict>"
        "<dict><key>cell</key><string>PSSecureEditTextCell</string><key>label</key>"
        "<string>Token</string><key>defaults</key><string>com.example.quick</string>"
        "<key>key</key><string>token</string></dict>"
        "</array>";
    // No bundle at all, and written in binary.
    writeBinary(std::string(kEntries) + "/Quick.plist",
                entry("Quick", "<key>isController</key><string>1</string>", items));
    SettingsApp app;
    const std::vector<settings_app::Entry> entries = app.readEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].items);
    EXPECT_TRUE(entries[0].isController);

    // The entry is found by its label, "Quick", while the title shown after opening comes from the
    // file's own `title` key, "Quick Pane".
    const settings_app::Status opened = app.openEntry("Quick");
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(app.title(), "Quick Pane");
    const std::vector<settings_app::Cell> cells = app.cells();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].footer, "Written by hand.");
    EXPECT_EQ(cells[1].type, "switch");
    EXPECT_EQ(cells[1].value, "on"); // its default

    // The item has no code behind it, so the store and the notification both follow from its keys:
    // `defaults` and `key` say where the value goes, and `PostNotification` names what is posted.
    // One change must post once.
    ASSERT_TRUE(app.set("Fast", "off").ok());
    EXPECT_EQ(preferences::readValue("com.example.quick", "fast"), NSNumber::no());
    EXPECT_EQ(logCount("posted the notification com.example.quick/changed for Fast"), 1u);

    // A secure field stores what is typed and never shows it.
    ASSERT_TRUE(app.set("Token", "s3cret").ok());
    EXPECT_EQ(preferences::readValue("com.example.quick", "token")->description(), "s3cret");
    // The cell reports the same three-byte character six times, one for each character of
    // "s3cret". The real text must stay out of this value, as it is what callers print or compare.
    EXPECT_EQ(app.cell("Token")->value,
              "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
              "\xE2\x80\xA2");
    // Masking applies to what is reported, not to what is held: the text field keeps the plain
    // text, and its secure flag is what hides it on screen.
    EXPECT_EQ(app.controller()->cells()[2]->textField()->text(), "s3cret");
    EXPECT_TRUE(app.controller()->cells()[2]->textField()->isSecureTextEntry());
    ASSERT_TRUE(app.close().ok());
}

TEST_F(SettingsEntries, EntriesThatCannotBeShownAreLeftOutWithOneLineEach) {
    // With this bundle in place, A.plist is a valid entry, and D.plist, which names the same
    // bundle, can be rejected for nothing but its empty label. Each bad file has a single fault,
    // so its log line shows which check caught it.
    fs::create_directories(root.host(std::string(kBundles) + "/Real.bundle"));
    root.write(std::string(kEntries) + "/A.plist",
               entry("Shown", "<key>bundle</key><string>Real</string>"));
    // Joined to the bundles folder, this name would climb two levels and arrive under /var/mobile.
    // It has to be turned down as a name, before anything is looked up on disk, and the expected
    // message says so.
    root.write(std::string(kEntries) + "/B.plist",
               entry("Climbs", "<key>bundle</key><string>../../var/mobile</string>"));
    root.write(std::string(kEntries) + "/C.plist",
               entry("Absent", "<key>bundle</key><string>Gone</string>"));
    root.write(std::string(kEntries) + "/D.plist",
               entry("", "<key>bundle</key><string>Real</string>"));
    root.write(std::string(kEntries) + "/E.plist", entry("Nothing", ""));
    root.write(std::string(kEntries) + "/F.plist", "not a property list");
    SettingsApp app;
    const std::vector<settings_app::Entry> entries = app.readEntries();
    // One entry is left from six files, so a bad file is passed over and reading carries on with
    // the others. "Shown" must survive although the other five fail.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].label, "Shown");
    EXPECT_EQ(logCount("\"../../var/mobile\" is not a plain name"), 1u);
    EXPECT_EQ(logCount("/Library/PreferenceBundles/Gone.bundle is not installed"), 1u);
    EXPECT_EQ(logCount("D.plist: its entry has no label"), 1u);
    EXPECT_EQ(logCount("E.plist: its entry names no bundle and has no items"), 1u);
    EXPECT_EQ(logCount("F.plist: it is not a property list"), 1u);
}

// ---- The executable stays inside its bundle ----

TEST_F(SettingsEntries, APanesExecutableIsARegularFileInsideItsBundle) {
    const fs::path bundle = installPane();
    // Things a hostile or careless package could name, each next to a loadable copy of the pane.
    const fs::path outside = root.path() / "elsewhere";
    // The library put here is a copy of the real pane and could be loaded. A refusal therefore has
    // to come from the path check and cannot be a failed load in disguise.
    fs::create_directories(outside);
    fs::copy_file(PANE_PATH, outside / "Pane.so");
    // Through this link, "out/Pane.so" contains no ".." and is not absolute, yet it ends outside
    // the bundle. Checking the text of the name is not enough to catch it; the path has to be
    // resolved first.
    fs::create_directory_symlink(outside, bundle / "out");
    fs::create_symlink(outside / "Pane.so", bundle / "link");
    // Opening a FIFO for reading blocks until someone opens it for writing, and nobody does here.
    // The file's type must be checked before it is opened, or the test would hang.
    ASSERT_EQ(::mkfifo((bundle / "fifo").c_str(), 0600), 0);
    fs::create_directory(bundle / "folder");
    struct Case {
        std::string name;
        const char* why;
    };
    // The messages separate three stages: names refused by their text, links refused once
    // resolved, and targets of the wrong kind or absent. "sub/../../Pane.so" starts with a plain
    // folder name but still ends one level above the bundle, so looking at the start of a name is
    // not sufficient.
    const Case cases[] = {
        {"../../../elsewhere/Pane.so", "is not a file of the bundle"},
        {"sub/../../Pane.so", "is not a file of the bundle"},
        {(outside / "Pane.so").string(), "is not a file of the bundle"},
        {"/dev/stdin", "is not a file of the bundle"},
        {"link", "leads out of the bundle"},
        {"out/Pane.so", "leads out of the bundle"},
        {"fifo", "is not a regular file"},
        {"folder", "is not a regular file"},
        {"missing", "does not exist"},
    };
    // One app object serves all the cases. Since an app holds one pane at a time, a refused open
    // must leave it closed, or the following case would fail for a different reason.
    SettingsApp app;
    for (const Case& c : cases) {
        setExecutable(bundle, c.name);
        const auto started = std::chrono::steady_clock::now();
        const settings_app::Status s = app.open(bundle.string());
        // A time limit turns a slow or briefly blocked open into a failure that names its case.
        // The steady clock is used because it does not jump when the system time is changed.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.name;
        EXPECT_FALSE(s.ok()) << c.name;
        EXPECT_NE(s.error().find(c.why), std::string::npos) << c.name << ": " << s.error();
        EXPECT_FALSE(app.isOpen()) << c.name;
        // Loading the pane's library registers this class, so a null result shows that the library
        // was not loaded at all, rather than loaded and then rejected.
        EXPECT_EQ(objc_getClass("OndalinePreferencesListController"), nullptr) << c.name;
    }
    // An Info.plist that is a FIFO is not waited on.
    fs::remove(bundle / "Info.plist");
    // The FIFO takes the place of the Info.plist, which had to be removed first because mkfifo
    // fails when the path already exists.
    ASSERT_EQ(::mkfifo((bundle / "Info.plist").c_str(), 0600), 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_NE(app.open(bundle.string()).error().find("has no Info.plist naming"),
              std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // Must go before setExecutable is called again: opening a FIFO for writing waits for a reader,
    // so the helper would block on it.
    fs::remove(bundle / "Info.plist");

    // A link that stays inside the bundle is the bundle's file.
    fs::create_symlink("OndalinePreferences", bundle / "inside");
    setExecutable(bundle, "inside");
    // The same app that turned down ten opens now succeeds, so the refusals left nothing behind
    // that blocks a later pane.
    const settings_app::Status s = app.open(bundle.string());
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(app.cells().size(), 15u);
    ASSERT_TRUE(app.close().ok());
}

TEST_F(SettingsEntries, ABundleFolderThatLeadsOutOfTheDeviceRootIsNotOpened) {
    const fs::path bundle = installPane();
    // The folder sits beside the device root, and its path begins with the root's full path: with
    // a root of /tmp/x it would be /tmp/x-outside. A check that compares leading characters
    // without regard to whole path components would take it for inside.
    const fs::path outside = fs::path(root.path().string() + "-outside");
    fs::rename(bundle, outside);
    // The bundle's name in the device root now leads to the moved folder, so the entry looks
    // installed and its name is plain. What gives it away is where the link ends.
    fs::create_directory_symlink(outside, bundle);
    root.write(std::string(kEntries) + "/Ondaline.plist",
               entry("Ondaline", "<key>bundle</key><string>OndalinePreferences</string>"));
    SettingsApp app;
    const settings_app::Status s = app.openEntry("Ondaline");
    EXPECT_NE(s.error().find("leads out of the device root"), std::string::npos) << s.error();
    EXPECT_EQ(objc_getClass("OndalinePreferencesListController"), nullptr);
    // The folder lies outside the temporary root, so the test removes it itself. The checks above
    // are EXPECT, not ASSERT, so that a failure does not skip this line.
    fs::remove_all(outside);
}

// ---- A list cell's entries ----

TEST_F(SettingsEntries, AListCellOpensItsEntriesWhereATapChoosesOne) {
    SettingsApp app;
    ASSERT_TRUE(app.open(PANE_PATH).ok());
    EXPECT_EQ(app.title(), "Ondaline"); // from the specifier file
    // Tapping a list cell brings its entries to the front without choosing anything. From here
    // until back(), tap() looks for entries of the list and not for cells of the pane.
    ASSERT_TRUE(app.tap("form").ok());
    ASSERT_TRUE(app.showsItems());
    EXPECT_EQ(app.itemsFor(), "form");
    std::vector<std::string> titles, checked;
    for (const settings_app::Cell& c : app.itemCells()) {
        titles.push_back(c.identifier);
        if (c.value == "checked") checked.push_back(c.identifier);
    }
    // Vectors are compared in order, so the entries must appear in exactly this sequence, by title
    // and not by stored value.
    EXPECT_EQ(titles, (std::vector<std::string>{"Bars", "Full Screen", "Circles", "Shifter",
                                                "Lotus", "Blade", "Revolver", "3D", "Random"}));
    EXPECT_EQ(checked, std::vector<std::string>{"Bars"}); // the default
    // While the entries are in front, the pane's cells take no value.
    EXPECT_NE(app.set("On/Off", "on").error().find("are in front of the pane"), std::string::npos);
    EXPECT_NE(app.tap("Squares").error().find("the list form has no entry \"Squares\""),
              std::string::npos);

    // The tap uses the title "Circles", and the preference receives the matching value, "circles".
    ASSERT_TRUE(app.tap("Circles").ok());
    EXPECT_EQ(preferences::readValue("com.Kestrow.OndalinePreferences", "form")->description(),
              "circles");
    // Emptied before the second pass. Otherwise "Bars" would still be in the vector and the check
    // could not tell a moved mark from an added one.
    checked.clear();
    for (const settings_app::Cell& c : app.itemCells())
        if (c.value == "checked") checked.push_back(c.identifier);
    EXPECT_EQ(checked, std::vector<std::string>{"Circles"}); // the mark moved; the list stays
    app.back();
    EXPECT_FALSE(app.showsItems());
    // Back on the pane, the cell reports the stored value and not the title, and it has picked up
    // the choice made while the entries were in front.
    EXPECT_EQ(app.cell("form")->value, "circles");
    ASSERT_TRUE(app.close().ok());
}

// ---- A pane previewed without its code ----

TEST_F(SettingsEntries, APreviewShowsEveryCellTypeWithItsDefaultAndRunsNoCode) {
    SettingsApp app;
    const settings_app::Status s = app.preview(EVERY_CELL_FILE);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(app.title(), "Every Cell");
    // Type and value of the 17 cells in order. The positions matter beyond this comparison,
    // because the label checks further down use the indexes 3, 4 and 6 of the same list.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"group", ""},
        {"switch", "on"},
        {"switch", "off"},
        {"slider", "7"},
        {"slider", "0.25"},
        {"group", ""},
        {"list", "2"},
        {"edit", "Ondaline"},
        {"edit", ""},
        {"secure", "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
                   "\xE2\x80\xA2\xE2\x80\xA2"},
        {"group", ""},
        {"value", "1.2.3"},
        {"text", ""},
        {"group", ""},
        {"button", ""},
        {"link", ""},
        {"plain", ""},
    };
    std::vector<std::pair<std::string, std::string>> shown;
    for (const settings_app::Cell& c : app.cells())
        shown.emplace_back(c.type, c.value);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(logCount("unknown cell type \"PSSegmentCell\""), 1u);
    // The list shows the chosen entry's title, a slider with showValue its number.
    const std::vector<Ref<PSTableCell>> cells = app.controller()->cells();
    // Cell 6 reports the value "2" in the table above while its label reads "Medium": the reported
    // value is what is stored, the label is what a person sees.
    EXPECT_EQ(cells[6]->valueLabel()->text(), "Medium");
    EXPECT_EQ(cells[3]->valueLabel()->text(), "7");
    EXPECT_EQ(cells[4]->valueLabel()->text(), ""); // no showValue

    // Values go to the domain the specifier names.
    ASSERT_TRUE(app.set("Name", "Wave").ok());
    EXPECT_EQ(preferences::readValue("com.example.everycell", "name")->description(), "Wave");
    // A list accepts an entry's title and stores the value that belongs to it, so "Large" ends up
    // as 3 in the preferences.
    ASSERT_TRUE(app.set("Style", "Large").ok());
    EXPECT_EQ(preferences::readValue("com.example.everycell", "style")->description(), "3");

    // The list is longer than the screen: it scrolls, and stops at either end.
    EXPECT_GT(app.scrollRange(), 0);
    // A distance far beyond the list must be cut to the range, not refused. The check that the
    // range is above zero comes first, because with a range of 0 both ends would coincide and
    // prove nothing.
    ASSERT_TRUE(app.scroll(1e6).ok());
    EXPECT_DOUBLE_EQ(app.scrollOffset(), app.scrollRange());
    ASSERT_TRUE(app.scroll(-1e6).ok());
    EXPECT_DOUBLE_EQ(app.scrollOffset(), 0);
    ASSERT_TRUE(app.close().ok());
}

// Specifier files as careless authors write them: each odd item is shown as well as it can be,
// and nothing fails, hangs or draws outside its row.
TEST_F(SettingsEntries, OddItemsAreShownAsWellAsTheyCanBe) {
    const fs::path file = root.path() / "Odd.plist";
    // A single word of 200000 letters has no space at which a line could break. The layout must
    // cope with text that cannot be wrapped between words, both in a footer and in a text cell.
    const std::string longText(200000, 'w');
    // Each item breaks one expectation: a slider whose minimum is above its maximum, words or NaN
    // where numbers belong, fewer titles than values, a dictionary in place of a list or a
    // switch's default, numbers for the type and the label, and an array where an item should be.
    std::ofstream(file) << plist(
        "<dict><key>items</key><array>"
        "<dict><key>cell</key><string>PSGroupCell</string><key>footerText</key><string>" +
        longText + " " + longText +
        "</string></dict>"
        "<dict><key>cell</key><string>PSSliderCell</string><key>id</key><string>backwards</string>"
        "<key>min</key><real>5</real><key>max</key><real>1</real><key>default</key><real>3</real></"
        "dict>"
        "<dict><key>cell</key><string>PSSliderCell</string><key>id</key><string>wordy</string>"
        "<key>min</key><string>low</string><key>default</key><string>x</string>"
        "<key>showValue</key><string>YES</string></dict>"
        "<dict><key>cell</key><string>PSSliderCell</string><key>id</key><string>nan</string>"
        "<key>min</key><real>0</real><key>max</key><real>1</real><key>default</key><real>nan</"
        "real></dict>"
        "<dict><key>cell</key><string>PSSliderCell</string><key>id</key><string>text</string>"
        "<key>default</key><string>.5</string><key>showValue</key><true/></dict>"
        "<dict><key>cell</key><string>PSLinkListCell</string><key>id</key><string>short</string>"
        "<key>validValues</key><array><integer>1</integer><integer>2</integer></array>"
        "<key>validTitles</key><array><integer>7</integer></array>"
        "<key>default</key><integer>2</integer></dict>"
        "<dict><key>cell</key><string>PSLinkListCell</string><key>id</key><string>odd</string>"
        "<key>validValues</key><dict/></dict>"
        "<dict><key>cell</key><integer>6</integer><key>label</key><integer>9</integer></dict>"
        "<dict><key>cell</key><string>PSSwitchCell</string><key>id</key><string>dict</string>"
        "<key>default</key><dict/></dict>"
        "<dict><key>cell</key><string>PSEditTextCell</string><key>id</key><string>number</string>"
        "<key>default</key><integer>42</integer></dict>"
        "<dict><key>cell</key><string>PSStaticTextCell</string><key>label</key><string>" +
        longText +
        "</string></dict>"
        "<array/>"
        "</array></dict>");
    SettingsApp app;
    const auto started = std::chrono::steady_clock::now();
    const settings_app::Status s = app.preview(file.string());
    ASSERT_TRUE(s.ok()) << s.error();
    // Guards against layout work that grows much faster than the length of the text, which the
    // very long words would bring out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    // The array holds 11 dictionaries and one empty array. The dictionaries all get a cell,
    // however odd their keys, and the array gets none.
    EXPECT_EQ(app.cells().size(), 11u);
    // A number written as a string is read as the phone's floatValue reads it.
    EXPECT_EQ(app.controller()
                  ->cellForSpecifier(app.controller()->specifierForID("text"))
                  ->valueLabel()
                  ->text(),
              "0.5");
    // The range runs from 5 to 1, yet the default of 3 is reported unchanged: a reversed range
    // neither drops the value nor pushes it to one end.
    EXPECT_EQ(app.cell("backwards")->value, "3");
    EXPECT_EQ(app.cell("short")->value, "2"); // no title for it: the value itself
    EXPECT_EQ(app.cell("dict")->value, "off");
    EXPECT_EQ(app.cell("number")->value, "42");
    // Every view of every row stays inside the screen's width, with finite geometry.
    for (const Ref<PSTableCell>& cell : app.controller()->cells())
        for (const Ref<UIView>& v : cell->subviews()) {
            // The NaN default is the item most likely to spoil a frame, since NaN spreads through
            // any arithmetic done with it.
            const CGRect f = v->frame();
            EXPECT_TRUE(std::isfinite(f.origin.x) && std::isfinite(f.size.width))
                << cell->description();
            // Checks the right edge against the width of 320, with a tiny allowance for rounding
            // in the sum.
            EXPECT_LE(f.origin.x + f.size.width, 320.0 + 1e-9) << cell->description();
        }
    ASSERT_TRUE(app.close().ok());
}

TEST_F(SettingsEntries, ABundleIsPreviewedFromItsSpecifierFileWithoutLoadingIt) {
    SettingsApp app;
    const settings_app::Status s = app.preview(fs::path(PANE_PATH).parent_path().string());
    ASSERT_TRUE(s.ok()) << s.error();
    // The same number of cells as when the bundle is really opened, but read from the specifier
    // file alone. The null class below confirms that the library stayed unloaded.
    EXPECT_EQ(app.cells().size(), 15u);
    EXPECT_EQ(objc_getClass("OndalinePreferencesListController"), nullptr);
    ASSERT_TRUE(app.close().ok());

    const fs::path empty = root.path() / "Empty.bundle";
    fs::create_directories(empty);
    // The first name tried comes from the folder, so Empty.bundle leads to Empty.plist, with
    // Root.plist as the fallback. The error lists both, which tells the reader what to add.
    const settings_app::Status none = app.preview(empty.string());
    EXPECT_NE(none.error().find("has no specifier file (looked for Empty.plist, Root.plist)"),
              std::string::npos)
        << none.error();
    // A theos-style bundle: its specifier file is Root.plist.
    std::ofstream(empty / "Root.plist")
        << plist("<dict><key>items</key><array><dict><key>cell</key><string>PSGroupCell</string>"
                 "</dict></array></dict>");
    // The same folder is accepted as soon as Root.plist exists, so the earlier failure is not
    // remembered.
    ASSERT_TRUE(app.preview(empty.string()).ok());
    EXPECT_EQ(app.cells().size(), 1u);
}

} // namespace
