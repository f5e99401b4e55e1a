// The preference pane, loaded by file name into the simulated Settings app and driven as a person
// drives it: switches, alerts, lists, the slider, the respring button and the links. The device's
// command handler is a recorder here, so a respring shows up as the command it ran.
#include "device/settings_app/SettingsApp.h"
#include "platform/foundation/CommandRunner.h"
#include "platform/foundation/Foundation.h"
#include "platform/preferences/PreferenceDomain.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kDomain = "com.Kestrow.OndalinePreferences";
constexpr const char* kFile =
    "/var/mobile/Library/Preferences/com.Kestrow.OndalinePreferences.plist";
// This and kMusic are cell identifiers, not storage keys. The switches they name store under
// "visualizer" and "onlyMusic", which is what stored() has to be given.
constexpr const char* kOnOff = "On/Off";
constexpr const char* kMusic = "Only With Music Controls";

constexpr const char* kOnMessage = "A respring is required to turn the visualizer ON.";
constexpr const char* kOffMessage = "A respring is required to turn the visualizer OFF.";
// The trailing space belongs to the text: the message is compared exactly, so trimming it here
// would fail the test.
constexpr const char* kQuestion = "Display visualizers when music controls are showing? ";

// Gives each test its own root directory, an app to open the pane in and a list of the commands
// that were run. A test prepares the stored values first and then calls open(), so that the pane
// starts from them.
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSRunLoop::mainRunLoop()->useVirtualClock(1'750'000'000);
        // The handler is global and this one captures the fixture, so the one it replaces is kept
        // and must be put back before the fixture goes away. Returning 0 reports success for every
        // command, and nothing is really run.
        previous = foundation::setCommandHandler([this](const std::string& command) {
            commands.push_back(command);
            return 0;
        });
    }
    void TearDown() override {
        // The app is closed while the recorder is still in place, so a command run during closing
        // would also be recorded. Closing must succeed even when the test has already closed the
        // app, as the scenario test does.
        EXPECT_TRUE(app.close().ok());
        foundation::setCommandHandler(std::move(previous));
    }
    void open() {
        const settings_app::Status s = app.open(PANE_PATH);
        ASSERT_TRUE(s.ok()) << s.error();
    }
    // The stored switch: nothing, or the boolean object the file holds.
    static std::optional<bool> stored(const char* key) {
        // Compares with the two shared boolean objects by address, so a string such as "TRUE" or a
        // number object holding 1 fails the expectation instead of passing as true. A missing key
        // gives nullopt, which equals neither true nor false.
        Ref<NSObject> v = preferences::readValue(kDomain, key);
        if (!v) return std::nullopt;
        EXPECT_TRUE(v.get() == NSNumber::yes() || v.get() == NSNumber::no()) << key;
        return v.get() == NSNumber::yes();
    }
    // A missing cell yields a marker text, so the comparison fails with a readable message and an
    // empty optional is never dereferenced.
    std::string shown(const char* identifier) const {
        auto c = app.cell(identifier);
        return c ? c->value : "<no cell>";
    }

    // Declared before app, so it is built first and destroyed last; the directory is there for the
    // app's whole life.
    testsupport::TempRoot root;
    settings_app::SettingsApp app;
    std::vector<std::string> commands;
    foundation::CommandHandler previous;
};

// ---- The switches and their alerts ----

struct Step {
    // Set changes the cell named by target to value. Answer taps the alert button named by target
    // and leaves value null.
    enum Kind { Set, Answer } kind;
    const char* target; // a cell, or the alert button
    const char* value;  // for Set
    // What follows the step: the alert on screen (null: none), the two stored switches.
    const char* alert;
    // Checked straight after the step, even while an alert is still open: the pane stores the new
    // state before the question is answered, and the answer then keeps or undoes it.
    bool visualizer;
    bool onlyMusic;
};

struct Scenario {
    const char* name;
    bool visualizer; // stored before
    bool onlyMusic;
    std::vector<Step> steps;
    // The total over all steps of the scenario, compared with the recorded commands once at the
    // end.
    int resprings;
};

// Each row gives the stored pair before, the steps with the pair expected after each, and the
// respring count. For example, turning "On/Off" off from (true, true) stores (false, false) at
// once and raises the alert; Cancel brings back (true, true) with no respring, while Respring
// keeps (false, false) and counts 1.
const Scenario kScenarios[] = {
    {"on with music on, cancelled: music stays on",
     false,
     true,
     {{Step::Set, kOnOff, "on", kOnMessage, true, true},
      {Step::Answer, "Cancel", nullptr, nullptr, false, true}},
     0},
    {"on, respring",
     false,
     false,
     {{Step::Set, kOnOff, "on", kOnMessage, true, false},
      {Step::Answer, "Respring", nullptr, nullptr, true, false}},
     1},
    {"off with music on: music off at once, cancelled: both on again",
     true,
     true,
     {{Step::Set, kOnOff, "off", kOffMessage, false, false},
      {Step::Answer, "Cancel", nullptr, nullptr, true, true}},
     0},
    {"off with music on, respring: both off",
     true,
     true,
     {{Step::Set, kOnOff, "off", kOffMessage, false, false},
      {Step::Answer, "Respring", nullptr, nullptr, false, false}},
     1},
    {"off with music off, cancelled: music stays off",
     true,
     false,
     {{Step::Set, kOnOff, "off", kOffMessage, false, false},
      {Step::Answer, "Cancel", nullptr, nullptr, true, false}},
     0},
    {"music on while off: the visualizer goes on, YES respring with both on",
     false,
     false,
     {{Step::Set, kMusic, "on", kQuestion, true, true},
      {Step::Answer, "YES", nullptr, nullptr, true, true}},
     1},
    {"music on while off, NO: both off without a respring",
     false,
     false,
     {{Step::Set, kMusic, "on", kQuestion, true, true},
      {Step::Answer, "NO", nullptr, nullptr, false, false}},
     0},
    {"music on while on: no alert",
     true,
     false,
     {{Step::Set, kMusic, "on", nullptr, true, true}},
     0},
    {"music off while on: no alert",
     true,
     true,
     {{Step::Set, kMusic, "off", nullptr, true, false}},
     0},
    {"music off while off: no alert",
     false,
     true,
     {{Step::Set, kMusic, "off", nullptr, false, false}},
     0},
    // "change" is cleared only by Cancel: a later Cancel of an unrelated change still restores
    // the music switch that was on when "On/Off" changed before.
    {"change survives a respring answer until a Cancel",
     false,
     true,
     {{Step::Set, kOnOff, "on", kOnMessage, true, true},
      {Step::Answer, "Respring", nullptr, nullptr, true, true},
      {Step::Set, kMusic, "off", nullptr, true, false},
      {Step::Set, kOnOff, "off", kOffMessage, false, false},
      {Step::Answer, "Cancel", nullptr, nullptr, true, true}},
     1},
};

TEST_F(PaneTest, SwitchesAlertsAndResprings) {
    for (const Scenario& sc : kScenarios) {
        SCOPED_TRACE(sc.name);
        // Both values are stored before the pane is opened, so its switches start from the
        // scenario and not from what the previous one left behind.
        ASSERT_TRUE(preferences::storeValue(kDomain, "visualizer",
                                            NSNumber::numberWithBool(sc.visualizer)));
        ASSERT_TRUE(
            preferences::storeValue(kDomain, "onlyMusic", NSNumber::numberWithBool(sc.onlyMusic)));
        open();
        // The recorder is shared by all scenarios in this test, so it is emptied to count only the
        // commands of this one.
        commands.clear();
        for (const Step& step : sc.steps) {
            SCOPED_TRACE(std::string(step.target) + " " + (step.value ? step.value : "(answer)"));
            const settings_app::Status s = step.kind == Step::Set ? app.set(step.target, step.value)
                                                                  : app.tapAlertButton(step.target);
            ASSERT_TRUE(s.ok()) << s.error();
            const auto alerts = app.alerts();
            if (step.alert) {
                ASSERT_EQ(alerts.size(), 1u);
                EXPECT_EQ(alerts[0].title, "Respring");
                EXPECT_EQ(alerts[0].message, step.alert);
                // The question about music controls has its own pair of buttons; the two respring
                // messages share the other pair. The title is the same for all three.
                const std::vector<std::string> buttons =
                    std::string(step.alert) == kQuestion
                        ? std::vector<std::string>{"NO", "YES"}
                        : std::vector<std::string>{"Cancel", "Respring"};
                EXPECT_EQ(alerts[0].buttons, buttons);
            } else {
                EXPECT_TRUE(alerts.empty());
            }
            // The left side is an optional, so a key that was never stored fails here even when
            // false is expected.
            EXPECT_EQ(stored("visualizer"), step.visualizer);
            EXPECT_EQ(stored("onlyMusic"), step.onlyMusic);
            // The cells show what is stored: the pane reloads those it changes.
            EXPECT_EQ(shown(kOnOff), step.visualizer ? "on" : "off");
            EXPECT_EQ(shown(kMusic), step.onlyMusic ? "on" : "off");
        }
        // Builds a list with the same command repeated resprings times; with 0 it is empty, so a
        // stray command fails the test too.
        EXPECT_EQ(commands, std::vector<std::string>(sc.resprings, "killall backboardd"));
        ASSERT_TRUE(app.close().ok()); // a fresh pane, and its state, for the next case
    }
}

TEST_F(PaneTest, TheLibrarysStringDefaultsReadAsTheSwitchesState) {
    // The file as the library creates it: every value a string, no "onlyMusic".
    Ref<NSDictionary> defaults = make<NSDictionary>(std::initializer_list<NSDictionary::Pair>{
        {"tColor", make<NSString>("blueColor")},
        {"visibility", make<NSString>(".4")},
        {"form", make<NSString>("bars")},
        {"visualizer", make<NSString>("FALSE")},
        {"musicOnly", make<NSString>("FALSE")},
        {"holdGesture", make<NSString>("TRUE")},
    });
    // The file has to be in place before the pane opens, since the cells checked next take their
    // values from it.
    ASSERT_TRUE(defaults->writeToFile(kFile, true));
    open();
    EXPECT_EQ(shown(kOnOff), "off");
    EXPECT_EQ(shown("holdGesture"), "on");
    EXPECT_EQ(shown("visibility"), ".4");
    // "On/Off" reads as off, so turning the music switch on asks the question.
    ASSERT_TRUE(app.set(kMusic, "on").ok());
    ASSERT_EQ(app.alerts().size(), 1u);
    EXPECT_EQ(app.alerts()[0].message, kQuestion);
    // The stored "FALSE" string has been replaced by a real boolean, because stored() accepts
    // nothing else. The pane writes this before the alert is answered.
    EXPECT_EQ(stored("visualizer"), true);
    EXPECT_EQ(preferences::readValue(kDomain, "tColor")->description(), "blueColor"); // kept
}

TEST_F(PaneTest, TheSameSpecifierListComesBackEveryTime) {
    open();
    Ref<NSArray> first = msgSend<Ref<NSArray>>(app.controller(), "specifiers");
    Ref<NSArray> second = msgSend<Ref<NSArray>>(app.controller(), "specifiers");
    ASSERT_TRUE(first);
    // Compares addresses, not contents: a list rebuilt on each call would hold equal entries and
    // still fail here.
    EXPECT_EQ(first.get(), second.get());
    // Groups, buttons and links are specifiers as well, so the list is as long as the full set of
    // cells and not just the settings.
    EXPECT_EQ(first->count(), app.cells().size());
    // The loaded list is the controller's kept list, with the controller as every target.
    EXPECT_EQ(first.get(), app.controller()->loadedSpecifiers());
    for (const Ref<NSObject>& o : *first)
        EXPECT_EQ(cast<PSSpecifier>(o.get())->target(), app.controller());
}

// ---- What the pane offers ----

TEST_F(PaneTest, AFreshPhoneShowsTheDefaultsTheLibraryWrites) {
    open();
    struct Row {
        const char* identifier;
        const char* type;
        const char* value;
    };
    // The rows in screen order, so a moved cell fails as surely as a missing one. With no file
    // stored, the slider shows "0.4", while the string ".4" in a stored file is shown as it was
    // written.
    const Row expected[] = {
        {"Visualizer", "group", ""},     {kOnOff, "switch", "off"},
        {kMusic, "switch", "off"},       {"form", "list", "bars"},
        {"tColor", "list", "blueColor"}, {"visibility", "slider", "0.4"},
        {"Voice Memos", "group", ""},    {"holdGesture", "switch", "on"},
        {"Apply", "group", ""},          {"respring", "button", ""},
        {"Help", "group", ""},           {"usage", "link", ""},
        {"forms", "link", ""},           {"memos", "link", ""},
        {"about", "link", ""},
    };
    const auto cells = app.cells();
    ASSERT_EQ(cells.size(), std::size(expected));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].identifier, expected[i].identifier);
        EXPECT_EQ(cells[i].type, expected[i].type) << expected[i].identifier;
        EXPECT_EQ(cells[i].value, expected[i].value) << expected[i].identifier;
    }
    // Showing the list stores nothing.
    EXPECT_FALSE(std::filesystem::exists(root.host(kFile)));

    // Collects the stored values a list cell offers and checks on the way that each has a title.
    // It also expects the identifier to be the storage key, which holds for these two lists but
    // not for the switches checked below.
    auto values = [&](const char* id) {
        std::vector<std::string> out;
        Ref<PSSpecifier> s = app.controller()->specifierForID(id);
        for (const Ref<NSObject>& v : *s->values())
            out.push_back(v->description());
        EXPECT_EQ(s->titles()->count(), s->values()->count()) << id;
        EXPECT_EQ(s->key(), id);
        EXPECT_EQ(s->domain(), kDomain);
        return out;
    };
    EXPECT_EQ(values("form"),
              (std::vector<std::string>{"bars", "fullScreen", "circles", "shifter", "lotus",
                                        "blade", "revolver", "tdA", "random"}));
    EXPECT_EQ(values("tColor"),
              (std::vector<std::string>{"blackColor", "redColor", "blueColor", "greenColor",
                                        "yellowColor", "magentaColor", "purpleColor", "brownColor",
                                        "whiteColor", "orangeColor", "cyanColor", "tealColor",
                                        "goldColor", "chartreuseColor", "avgColor"}));
    EXPECT_EQ(app.controller()->specifierForID(kOnOff)->key(), "visualizer");
    EXPECT_EQ(app.controller()->specifierForID(kMusic)->key(), "onlyMusic");
}

TEST_F(PaneTest, TheStoredFileIsABinaryListPythonReadsWithBooleans) {
    open();
    // The visualizer is turned on and its alert answered first. With it on, the music switch
    // raises no question, so the steps after it need no further answers.
    ASSERT_TRUE(app.set(kOnOff, "on").ok());
    ASSERT_TRUE(app.tapAlertButton("Respring").ok());
    ASSERT_TRUE(app.set(kMusic, "on").ok());
    ASSERT_TRUE(app.set("holdGesture", "off").ok());
    // The list accepts the title shown to the user but stores the value behind it, "fullScreen".
    // The colour on the next line is given by its value instead, so both ways are covered.
    ASSERT_TRUE(app.set("form", "Full Screen").ok()); // by title
    ASSERT_TRUE(app.set("tColor", "avgColor").ok());
    ASSERT_TRUE(app.set("visibility", "0.75").ok());

    EXPECT_EQ(root.read(kFile).substr(0, 8), "bplist00");
    // Prints the type name beside each value, since True and 1 compare equal in Python and only
    // the type tells a boolean from an integer. Sorting by key makes the output independent of the
    // order in the file.
    const std::string script = "import plistlib,sys\n"
                               "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                               "print(sorted((k,type(v).__name__,v) for k,v in d.items()))\n";
    const std::filesystem::path py = root.path() / "read.py";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely written before python3 is started.
    std::ofstream(py) << script;
    const std::string out =
        testsupport::capture("python3 '" + py.string() + "' '" + root.host(kFile).string() + "'");
    EXPECT_EQ(out, "[('form', 'str', 'fullScreen'), ('holdGesture', 'bool', False), "
                   "('onlyMusic', 'bool', True), ('tColor', 'str', 'avgColor'), "
                   "('visibility', 'float', 0.75), ('visualizer', 'bool', True)]\n");
}

TEST_F(PaneTest, TheRespringButtonRunsTheCommandAndTheLinksShowTheirPages) {
    open();
    ASSERT_TRUE(app.tap("respring").ok());
    // The button acts at once: one command and no alert, unlike the "On/Off" switch, which asks
    // first.
    EXPECT_EQ(commands, std::vector<std::string>{"killall backboardd"});
    EXPECT_TRUE(app.alerts().empty());

    // The pages lie in a help folder beside the pane, so both the path and the text shown can be
    // compared with the files themselves.
    const std::filesystem::path help = std::filesystem::path(PANE_PATH).parent_path() / "help";
    const std::pair<const char*, const char*> links[] = {
        {"usage", "usage.md"}, {"forms", "forms.md"}, {"memos", "memos.md"}, {"about", "about.md"}};
    for (const auto& [cell, page] : links) {
        SCOPED_TRACE(cell);
        ASSERT_TRUE(app.tap(cell).ok());
        ASSERT_TRUE(app.document());
        EXPECT_EQ(std::filesystem::path(app.document()->path), help / page);
        std::ifstream in(help / page);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(app.document()->text, text.str());
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(app.document()->text.rfind("# ", 0), 0u); // a page with a heading
        // Leaves the page so that the next link is tapped from the pane's list again; the document
        // must be gone after it.
        app.back();
        EXPECT_FALSE(app.document());
    }
}

} // namespace
