// The preference framework on its own: domain files, the user defaults, specifier files, and a
// list controller made in the test (a run-time subclass with its own specifiers).
#include "platform/foundation/Foundation.h"
#include "platform/preferences/Preferences.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kDomain = "com.example.test";
// The file that belongs to the domain: the preferences folder, the domain's name and ".plist". It
// is a path on the phone; the temporary root turns it into one on the host.
constexpr const char* kDomainFile = "/var/mobile/Library/Preferences/com.example.test.plist";

// Tests that look at the disk do so through the temporary root, while the code under test is given
// phone paths or domain names.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { NSRunLoop::mainRunLoop()->useVirtualClock(1'750'000'000); }

    // Makes a specifier with the three properties that tie a cell to a stored value: the domain
    // under "defaults", the key, and the value to use when nothing is stored. It has no target, so
    // the tests hand it to a controller directly. A null default stands for no default.
    static Ref<PSSpecifier> specifier(const char* identifier, PSCellType type, const char* key,
                                      id defaultValue = nullptr) {
        Ref<PSSpecifier> s = PSSpecifier::preferenceSpecifierNamed(
            identifier, nullptr, rt::sel("setPreferenceValue:specifier:"),
            rt::sel("readPreferenceValue:"), type);
        s->setProperty(make<NSString>(kDomain), "defaults");
        s->setProperty(make<NSString>(key), "key");
        s->setProperty(defaultValue, "default");
        return s;
    }
    // Replaces the whole file without going through the store functions, so a test can begin with
    // content that another writer left. A failed ASSERT in here returns from this helper only, and
    // the test goes on.
    void writeDomain(std::initializer_list<NSDictionary::Pair> entries) const {
        Ref<NSDictionary> d = make<NSDictionary>(entries);
        ASSERT_TRUE(d->writeToFile(kDomainFile, true));
    }
    // Searches the lines the log still holds. The log is shared by the whole process and the
    // fixture does not clear it, so a fragment should be specific enough not to match a line from
    // another test.
    bool logHas(const std::string& fragment) const {
        for (const auto& line : foundation::SystemLog::shared().lines())
            if (line.text.find(fragment) != std::string::npos) return true;
        return false;
    }

    // A member, so it exists before SetUp runs and until the fixture is destroyed.
    testsupport::TempRoot root;
};

// ---- Domain files ----

TEST_F(PreferencesTest, AStoreChangesOneKeyOfTheFileAndWritesABinaryList) {
    writeDomain({{"form", make<NSString>("bars")}, {"visibility", make<NSString>(".4")}});
    ASSERT_TRUE(preferences::storeValue(kDomain, "visualizer", NSNumber::yes()));
    ASSERT_TRUE(preferences::storeValue(kDomain, "form", make<NSString>("lotus").get()));

    // These eight characters are the signature and version at the start of a binary property list.
    EXPECT_EQ(root.read(kDomainFile).substr(0, 8), "bplist00");
    Ref<NSMutableDictionary> d = preferences::readDomain(kDomain);
    // One key was added, one replaced and one left alone: two entries become three.
    EXPECT_EQ(d->count(), 3u);
    // Compares pointers: a boolean read from the file has to be the shared yes object, not merely
    // an equal number.
    EXPECT_EQ(d->objectForKey("visualizer"), NSNumber::yes());
    EXPECT_EQ(d->objectForKey("form")->description(), "lotus");
    EXPECT_EQ(d->objectForKey("visibility")->description(), ".4");

    ASSERT_TRUE(preferences::storeValue(kDomain, "form", nullptr)); // null removes the key
    EXPECT_EQ(preferences::readValue(kDomain, "form"), nullptr);
}

TEST_F(PreferencesTest, ABrokenOrMissingFileStartsAfreshAndTheFolderIsMade) {
    // The text begins with the binary signature, so it is recognised as a binary list and then
    // fails to parse.
    root.write(kDomainFile, "bplist00 this is not a property list");
    ASSERT_TRUE(preferences::storeValue(kDomain, "onlyMusic", NSNumber::no()));
    Ref<NSMutableDictionary> d = preferences::readDomain(kDomain);
    // The single entry is the one just stored; nothing of the broken file is carried over, and it
    // does not block the store.
    ASSERT_EQ(d->count(), 1u);
    EXPECT_EQ(d->objectForKey("onlyMusic"), NSNumber::no());

    // Takes away the folder itself, not only the file, so the next store has to create it again.
    std::filesystem::remove_all(root.host("/var/mobile/Library/Preferences"));
    ASSERT_TRUE(preferences::storeValue(kDomain, "onlyMusic", NSNumber::yes()));
    EXPECT_EQ(preferences::readValue(kDomain, "onlyMusic"), NSNumber::yes());
}

TEST_F(PreferencesTest, StoresOutsideTheFolderOrWithoutAKeyAreRefused) {
    // A domain becomes a file name, so it must not be empty, a dot name or contain a slash. Dots
    // inside a name are fine, as in the test's own domain. A refused domain has an empty path.
    for (const char* domain : {"", ".", "..", "../escape", "a/b"}) {
        EXPECT_FALSE(preferences::storeValue(domain, "k", NSNumber::yes())) << domain;
        EXPECT_EQ(preferences::domainPath(domain), "") << domain;
    }
    EXPECT_FALSE(preferences::storeValue(kDomain, "", NSNumber::yes()));
    EXPECT_FALSE(preferences::storeValue(kDomain, "k", make<NSObject>().get())); // no plist type
    // Neither of the two failed stores for the valid domain may leave a file behind, not even an
    // empty one.
    EXPECT_FALSE(std::filesystem::exists(root.host(kDomainFile)));
    EXPECT_TRUE(logHas("cannot write " + std::string(kDomainFile)));
}

// ---- User defaults ----

TEST_F(PreferencesTest, UserDefaultsWriteOnSynchronizeAndSeeOtherWritersAfterIt) {
    NSUserDefaults defaults(kDomain);
    defaults.setObject(make<NSString>("one").get(), "a");
    // The object sees its own change at once, while the file does not exist until synchronize
    // writes it.
    EXPECT_EQ(defaults.objectForKey("a")->description(), "one");
    EXPECT_TRUE(defaults.hasPendingChanges());
    EXPECT_FALSE(std::filesystem::exists(root.host(kDomainFile)));

    ASSERT_TRUE(defaults.synchronize());
    EXPECT_FALSE(defaults.hasPendingChanges());
    EXPECT_EQ(preferences::readValue(kDomain, "a")->description(), "one");

    // Another process stores a key; this one's view changes at its next synchronize.
    ASSERT_TRUE(preferences::storeValue(kDomain, "b", make<NSString>("TRUE").get()));
    // The key is already in the file, but this object still answers from its earlier view, and a
    // missing key reads as false.
    EXPECT_FALSE(defaults.boolForKey("b"));
    ASSERT_TRUE(defaults.synchronize());
    // The stored value is the string "TRUE", which boolForKey accepts as true. The object's own
    // key "a" must survive taking in the other writer's change.
    EXPECT_TRUE(defaults.boolForKey("b"));
    EXPECT_EQ(defaults.objectForKey("a")->description(), "one");

    // A failed write keeps the change pending.
    NSUserDefaults bad("no/such");
    // The slash makes this a refused domain, so the write fails without any need for a damaged
    // disk.
    bad.setObject(NSNumber::yes(), "x");
    EXPECT_FALSE(bad.synchronize());
    EXPECT_TRUE(bad.hasPendingChanges());
}

// ---- Specifier files ----

TEST_F(PreferencesTest, ASpecifierFileGivesOneSpecifierPerItem) {
    const std::filesystem::path file = root.path() / "Pane.plist";
    // The stream is a temporary: it is destroyed at the end of the statement, which flushes and
    // closes the file before it is loaded.
    std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>items</key><array>
  <dict><key>cell</key><string>PSGroupCell</string><key>label</key><string>Group</string></dict>
  <dict><key>cell</key><string>PSSwitchCell</string><key>label</key><string>Switch</string>
        <key>key</key><string>k</string><key>set</key><string>flip:specifier:</string></dict>
  <dict><key>cell</key><string>PSFancyCell</string><key>label</key><string>Unknown</string></dict>
  <string>not an item</string>
  <dict><key>cell</key><string>PSButtonCell</string><key>label</key><string>Go</string>
        <key>id</key><string>go</string><key>action</key><string>go</string></dict>
</array></dict></plist>)";
    Ref<NSObject> target = make<NSObject>();
    Ref<NSMutableArray> list = preferences::loadSpecifierFile(file, target.get());
    // The file has five items and one of them is a string, which is skipped. The items after it
    // move up, so the button, fifth in the file, is at index 3.
    ASSERT_EQ(list->count(), 4u);
    auto* group = cast<PSSpecifier>(list->objectAtIndex(0));
    auto* toggle = cast<PSSpecifier>(list->objectAtIndex(1));
    auto* unknown = cast<PSSpecifier>(list->objectAtIndex(2));
    auto* button = cast<PSSpecifier>(list->objectAtIndex(3));
    // A cell type the framework does not know is a plain cell with its label.
    EXPECT_EQ(unknown->cellType(), preferences::kPlainCell);
    EXPECT_EQ(unknown->name(), "Unknown");
    EXPECT_EQ(group->cellType(), PSGroupCell);
    EXPECT_EQ(toggle->identifier(), "Switch"); // no "id": the label
    EXPECT_EQ(toggle->key(), "k");
    // The item names its own setter but no getter, so the getter is the standard one. The group
    // names neither and gets the standard setter as well.
    EXPECT_EQ(toggle->setter(), rt::sel("flip:specifier:"));
    EXPECT_EQ(toggle->getter(), rt::sel("readPreferenceValue:"));
    EXPECT_EQ(toggle->target(), target.get());
    EXPECT_EQ(button->identifier(), "go");
    EXPECT_EQ(button->action(), rt::sel("go"));
    EXPECT_EQ(group->setter(), rt::sel("setPreferenceValue:specifier:"));
    EXPECT_TRUE(logHas("unknown cell type \"PSFancyCell\" (\"Unknown\"); shown as a plain cell"));
    EXPECT_TRUE(logHas("an item is not a dictionary"));

    // A missing file gives an empty list and not null, so callers can count it without a check. A
    // file whose root is not a dictionary gives the same.
    EXPECT_EQ(preferences::loadSpecifierFile(root.path() / "Missing.plist", nullptr)->count(), 0u);
    std::ofstream(root.path() / "Array.plist") << "<plist><array/></plist>";
    EXPECT_EQ(preferences::loadSpecifierFile(root.path() / "Array.plist", nullptr)->count(), 0u);
}

// ---- The list controller ----

// A switch reads as the two boolean objects, whatever form the file holds it in.
TEST_F(PreferencesTest, ASwitchValueIsOneOfTheTwoBooleanObjects) {
    Ref<PSListController> controller = make<PSListController>();
    struct Case {
        const char* name;
        Ref<NSObject> stored; // null: the key is absent
        Ref<NSObject> fallback;
        NSNumber* expected;
    };
    // The rows with a stored false and a default of yes show that the default counts only when the
    // key is absent, not when the stored value is false.
    const Case cases[] = {
        {"boolean true", NSNumber::yes(), nullptr, NSNumber::yes()},
        {"boolean false", NSNumber::no(), NSNumber::yes(), NSNumber::no()},
        {"string TRUE", make<NSString>("TRUE"), nullptr, NSNumber::yes()},
        {"string FALSE", make<NSString>("FALSE"), NSNumber::yes(), NSNumber::no()},
        {"integer 1", make<NSNumber>(NSInteger{1}), nullptr, NSNumber::yes()},
        {"integer 0", make<NSNumber>(NSInteger{0}), nullptr, NSNumber::no()},
        {"absent, default on", nullptr, NSNumber::yes(), NSNumber::yes()},
        {"absent, no default", nullptr, nullptr, NSNumber::no()},
    };
    for (const Case& c : cases) {
        // The rows share one key, so each store replaces what the previous row left. For the
        // absent rows the null is essential: without it they would read the integer 0 stored
        // before them. Removing a key that is not there also succeeds.
        ASSERT_TRUE(preferences::storeValue(kDomain, "s", c.stored.get())); // null: removed
        Ref<PSSpecifier> s = specifier("s", PSSwitchCell, "s", c.fallback.get());
        // Compares pointers, so the integer 1 and the string TRUE must both come out as the shared
        // yes object.
        EXPECT_EQ(controller->readPreferenceValue(s).get(), c.expected) << c.name;
    }
    // Other cells hand over what is stored, or their default.
    Ref<PSSpecifier> list = specifier("form", PSLinkListCell, "form", make<NSString>("bars").get());
    // Nothing is stored under "form" yet, so this is the default. After the setter has run, the
    // stored "tdA" takes precedence over it.
    EXPECT_EQ(controller->readPreferenceValue(list)->description(), "bars");
    controller->setPreferenceValue(make<NSString>("tdA").get(), list);
    EXPECT_EQ(controller->readPreferenceValue(list)->description(), "tdA");
    // A specifier without a domain stores nothing.
    Ref<PSSpecifier> loose =
        PSSpecifier::preferenceSpecifierNamed("loose", nullptr, nullptr, nullptr, PSSwitchCell);
    // This specifier was made without the helper and has neither "defaults" nor "key". The setter
    // reports that in the log, which is the only trace it leaves here.
    controller->setPreferenceValue(NSNumber::yes(), loose);
    EXPECT_TRUE(logHas("names no domain and key"));
}

// A run-time subclass that answers `specifiers` with a list of its own, as a pane does.
Ref<NSObject> testSpecifiers(id self, SEL) {
    // The cast holds because this function is added only to a subclass of the list controller.
    auto* c = static_cast<PSListController*>(self);
    // The list is built on the first call and reused afterwards, so cells and lookups by
    // identifier keep referring to the same specifier objects.
    if (!c->loadedSpecifiers()) {
        Ref<PSSpecifier> toggle = PSSpecifier::preferenceSpecifierNamed(
            "Toggle", self, rt::sel("setPreferenceValue:specifier:"),
            rt::sel("readPreferenceValue:"), PSSwitchCell);
        toggle->setProperty(make<NSString>(kDomain), "defaults");
        toggle->setProperty(make<NSString>("toggle"), "key");
        Ref<PSSpecifier> header =
            PSSpecifier::preferenceSpecifierNamed("Header", self, nullptr, nullptr, PSGroupCell);
        // The order in the array is the order on screen: the header above the switch. The
        // controller has to keep the array, because the temporary reference ends with this
        // statement and the list is read back below.
        c->setSpecifiers(make<NSArray>(NSArray::Storage{header, toggle}).get());
    }
    return Ref<NSObject>(c->loadedSpecifiers());
}

TEST_F(PreferencesTest, TheListShowsStoredValuesAndAReloadRedrawsOneCell) {
    // The order matters: the class is allocated as a pair, gets its method, is registered, and
    // only then has instances. In "@@:" the first sign is the returned object, followed by self
    // and the selector.
    Class cls = objc_allocateClassPair(PSListController::nativeClass(), "TestListController");
    ASSERT_TRUE(class_addMethod(cls, rt::sel("specifiers"), rt::imp(testSpecifiers), "@@:"));
    objc_registerClassPair(cls);
    {
        ASSERT_TRUE(preferences::storeValue(kDomain, "toggle", make<NSString>("YES").get()));
        Ref<PSListController> controller = cast<PSListController>(class_createInstance(cls));
        ASSERT_TRUE(controller);
        // Called for its effect: the view has to be loaded before there are cells to look at.
        controller->view();
        // The same cell objects are held through the whole test, so the later checks show that a
        // reload changes the existing cell instead of putting a new one in its place.
        std::vector<Ref<PSTableCell>> cells = controller->cells();
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(cells[0]->titleLabel()->text(), "Header");
        EXPECT_EQ(cells[1]->valueText(), "on");
        EXPECT_LT(cells[0]->frame().origin.y, cells[1]->frame().origin.y);

        Ref<PSSpecifier> toggle = controller->specifierForID("Toggle");
        ASSERT_TRUE(toggle);
        EXPECT_EQ(controller->specifierForID("Missing"), nullptr);
        // Changes the file without telling the controller, as another program would.
        ASSERT_TRUE(preferences::storeValue(kDomain, "toggle", NSNumber::no()));
        EXPECT_EQ(cells[1]->valueText(), "on"); // shown until reloaded
        controller->reloadSpecifierID("Toggle", true);
        EXPECT_EQ(cells[1]->valueText(), "off");

        // The setter goes through the runtime to the target.
        EXPECT_TRUE(toggle->performSetter(NSNumber::yes()));
        EXPECT_EQ(preferences::readValue(kDomain, "toggle"), NSNumber::yes());
        // No action on a switch: nothing is sent.
        EXPECT_FALSE(toggle->performAction());
        // This controller's code is in the test program: that is its bundle.
        ASSERT_TRUE(controller->bundle());
        // On Linux this link points to the running executable. Only the file names are compared,
        // so the folder in front of them does not matter.
        EXPECT_EQ(controller->bundle()->library.filename(),
                  std::filesystem::read_symlink("/proc/self/exe").filename());
        // The base class has no bundle: no code of a pane.
        EXPECT_FALSE(make<PSListController>()->bundle());
    }
    // The scope above has ended and released the controller and its cells. The class must outlive
    // its instances, which still refer to it while they are being destroyed.
    objc_disposeClassPair(cls);
}

TEST_F(PreferencesTest, BundleResourcesStayInsideTheBundleFolder) {
    const std::filesystem::path folder = root.path() / "bundle";
    std::filesystem::create_directories(folder / "help");
    std::ofstream(folder / "help" / "page.md") << "# Page\n";
    // This file really exists beside the bundle folder, so the lookups that climb out with ".."
    // fail because they leave the folder, not because nothing is there.
    std::ofstream(root.path() / "outside.md") << "no\n";
    // The bundle's folder is the one that contains the library. The library file itself is never
    // created, as looking up resources does not need it.
    const preferences::PaneBundle bundle{folder / "Pane.so"};
    EXPECT_EQ(bundle.pathForResource("page", "md", "help"), folder / "help" / "page.md");
    // The page exists, but only in "help": a lookup does not search subfolders by itself.
    EXPECT_FALSE(bundle.pathForResource("page", "md", ""));
    EXPECT_FALSE(bundle.pathForResource("outside", "md", ".."));
    // The climb is tried in the name as well as in the subfolder above, since either could lead
    // outside.
    EXPECT_FALSE(bundle.pathForResource("../outside", "md", ""));
    EXPECT_FALSE(bundle.pathForResource("help", "", "")); // a folder is not a resource
    EXPECT_FALSE(bundle.pathForResource("", "md", "help"));
}

} // namespace
