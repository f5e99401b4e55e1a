// The Settings app and the device's command handler: loading and unloading the pane, what a
// person's input may be, and the respring restarting the simulated host after the turn.
#include "device/settings_app/HostCommands.h"
#include "device/settings_app/SettingsApp.h"
#include "device/springboard/Springboard.h"
#include "platform/foundation/CommandRunner.h"
#include "platform/foundation/Foundation.h"
#include "platform/preferences/PreferenceDomain.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr const char* kDomain = "com.Kestrow.OndalinePreferences";
// The phone path of the file that stores kDomain. The two must name the same domain, or the check
// that refused input created no file would pass without testing anything.
constexpr const char* kFile =
    "/var/mobile/Library/Preferences/com.Kestrow.OndalinePreferences.plist";

class SettingsAppTest : public ::testing::Test {
protected:
    void SetUp() override { NSRunLoop::mainRunLoop()->useVirtualClock(1'750'000'000); }

    // Starts a host on the temporary root and keeps it in the fixture, so the returned reference
    // is valid until the test ends or boot() is called again. A failed boot is reported with
    // EXPECT because ASSERT can't be used in a function that returns a value.
    springboard::Springboard& boot() {
        springboard::Configuration c;
        c.deviceRoot = root.path();
        board = std::make_unique<springboard::Springboard>(c);
        const foundation::Status s = board->boot();
        EXPECT_TRUE(s.ok()) << s.error();
        return *board;
    }
    static bool logHas(const std::string& fragment) {
        for (const auto& line : foundation::SystemLog::shared().lines())
            if (line.text.find(fragment) != std::string::npos) return true;
        return false;
    }

    testsupport::TempRoot root;
    // Declared after `root` and therefore destroyed before it, so the host is gone before the
    // device root it was configured with.
    std::unique_ptr<springboard::Springboard> board;
};

// ---- The command runner ----

TEST_F(SettingsAppTest, WithoutAHandlerEveryCommandIsRefused) {
    // No HostCommands object exists in this test, so the runner has nobody to ask. It must refuse
    // rather than pass the text on to a shell.
    EXPECT_EQ(foundation::runCommand("killall backboardd"), foundation::kCommandRefused);
    EXPECT_TRUE(logHas("command refused (no command handler): killall backboardd"));
}

TEST_F(SettingsAppTest, TheDeviceRefusesEveryCommandButTheRespring) {
    springboard::Springboard& host = boot();
    // Constructing the object is enough to make it the handler of runCommand; there is no separate
    // call to register it.
    settings_app::HostCommands commands(host);
    // The command must match to the last character: a leading or trailing space, or a second
    // command after a semicolon, is refused like an unrelated one. Nothing is trimmed or split.
    for (const char* command : {"killall SpringBoard", "killall backboardd ", " killall backboardd",
                                "killall backboardd; reboot", "reboot", ""}) {
        EXPECT_EQ(foundation::runCommand(command), foundation::kCommandRefused) << command;
        EXPECT_TRUE(logHas(std::string("command refused: ") + command)) << command;
    }
    EXPECT_FALSE(commands.hasQueued());
    // Refused commands are recorded too, the empty one included, so the six attempts give six
    // records although no restart was queued.
    EXPECT_EQ(commands.received().size(), 6u);
    EXPECT_EQ(commands.restarts(), 0);
}

TEST_F(SettingsAppTest, TheRespringRestartsTheHostAfterTheTurnNotInsideIt) {
    springboard::Springboard& host = boot();
    // A weak reference becomes empty when the object is destroyed. It shows whether the old host's
    // objects are really gone after a restart, which a strong reference would prevent by keeping
    // the controller alive.
    Weak<NSObject> oldController = host.lockScreenController();
    {
        settings_app::HostCommands commands(host);
        // The caller gets its success status before any restart has happened. Restarting inside
        // the call would destroy objects that are still in use further up the stack.
        EXPECT_EQ(foundation::runCommand("killall backboardd"), 0);
        EXPECT_EQ(foundation::runCommand("killall backboardd"), 0); // joins the queued one
        EXPECT_TRUE(commands.hasQueued());
        EXPECT_EQ(commands.restarts(), 0);
        EXPECT_TRUE(oldController); // the caller's objects are untouched

        // Without the device asking, the queued restart runs when the run loop next runs.
        NSRunLoop::mainRunLoop()->runFor(0.01);
        // Two accepted commands led to one restart, since the second found one already queued.
        EXPECT_EQ(commands.restarts(), 1);
        EXPECT_TRUE(commands.lastRestart().ok()) << commands.lastRestart().error();
        EXPECT_FALSE(commands.hasQueued());
        EXPECT_FALSE(oldController);
        EXPECT_TRUE(host.isBooted());

        // runQueued restarts at once.
        Weak<NSObject> second = host.lockScreenController();
        EXPECT_EQ(foundation::runCommand("killall backboardd"), 0);
        // Runs the queued restart without a turn of the run loop, for a caller that knows its own
        // turn has ended.
        EXPECT_TRUE(commands.runQueued().ok());
        EXPECT_EQ(commands.restarts(), 2);
        EXPECT_FALSE(second);
        EXPECT_TRUE(commands.runQueued().ok()); // nothing queued: nothing happens
        EXPECT_EQ(commands.restarts(), 2);

        // Dropped with the handler: a queued restart does not outlive it.
        EXPECT_EQ(foundation::runCommand("killall backboardd"), 0);
    }
    // The handler was destroyed with a restart still queued. Running the loop now shows that the
    // pending work was cancelled and does not reach an object that no longer exists.
    NSRunLoop::mainRunLoop()->runFor(0.01);
    EXPECT_TRUE(host.lockScreenController());
    // The destructor also takes the handler out of the runner, so the command that was accepted a
    // moment ago is refused again.
    EXPECT_EQ(foundation::runCommand("killall backboardd"), foundation::kCommandRefused);
}

// The whole path: the pane's alert answered in the Settings app restarts the host right after.
TEST_F(SettingsAppTest, ThePanesRespringRestartsTheHostRightAfterTheAnswer) {
    springboard::Springboard& host = boot();
    Weak<NSObject> oldController = host.lockScreenController();
    settings_app::HostCommands commands(host);
    // The app is given a pointer to `commands`, so `commands` is declared first: locals are
    // destroyed in reverse order, and the app goes before the object it points to.
    settings_app::SettingsApp app(&commands);
    ASSERT_TRUE(app.open(PANE_PATH).ok());

    ASSERT_TRUE(app.set("On/Off", "on").ok());
    EXPECT_EQ(commands.restarts(), 0);
    // No run loop call follows, yet the restart has been done by the time this returns. The app
    // lets the pane's alert handling finish and then runs what it queued.
    ASSERT_TRUE(app.tapAlertButton("Respring").ok());
    EXPECT_EQ(commands.received(), std::vector<std::string>{"killall backboardd"});
    EXPECT_EQ(commands.restarts(), 1);
    EXPECT_TRUE(commands.lastRestart().ok()) << commands.lastRestart().error();
    EXPECT_FALSE(oldController);
    EXPECT_TRUE(host.isBooted());
    // The new value was written to the preferences before the restart, so it is still there for
    // the restarted host to read.
    EXPECT_EQ(preferences::readValue(kDomain, "visualizer"), NSNumber::yes());

    // The Settings app is not the host: it keeps its pane across the restart.
    EXPECT_TRUE(app.isOpen());
    EXPECT_EQ(app.cell("On/Off")->value, "on");
    // Turning the switch off raises the alert again, and Cancel undoes the change: the cell
    // returns to "on" and the restart count stays at 1.
    ASSERT_TRUE(app.set("On/Off", "off").ok());
    ASSERT_TRUE(app.tapAlertButton("Cancel").ok());
    EXPECT_EQ(app.cell("On/Off")->value, "on");
    EXPECT_EQ(commands.restarts(), 1);
}

// ---- Opening and closing ----

TEST_F(SettingsAppTest, APaneThatCannotBeShownIsReported) {
    settings_app::SettingsApp app;
    const settings_app::Status missing = app.open((root.path() / "Nothing.so").string());
    EXPECT_NE(missing.error().find("cannot load the pane"), std::string::npos) << missing.error();
    // A library that registers no "<Name>ListController".
    const std::string platform =
        std::filesystem::path(PANE_PATH).parent_path().parent_path() / "libplatform.so";
    // This library exists and can be loaded, so the error is about the missing class and not about
    // loading. The class name expected of it comes from its file name, "libplatform".
    const settings_app::Status noClass = app.open(platform);
    EXPECT_NE(noClass.error().find("registers no list controller libplatformListController"),
              std::string::npos)
        << noClass.error();
    EXPECT_FALSE(app.isOpen());
    EXPECT_EQ(settings_app::SettingsApp::controllerClassFor("/x/OndalinePreferences.so"),
              "OndalinePreferencesListController");
}

TEST_F(SettingsAppTest, ClosingUnloadsThePaneAndItsClassAndReopeningStartsAfresh) {
    settings_app::SettingsApp app;
    ASSERT_TRUE(app.open(PANE_PATH).ok());
    // The second open is refused and leaves the first pane in place, as the checks on its class
    // and window show.
    EXPECT_FALSE(app.open(PANE_PATH).ok()); // one pane at a time
    EXPECT_TRUE(objc_getClass("OndalinePreferencesListController"));
    ASSERT_TRUE(app.window());
    EXPECT_FALSE(app.window()->isHidden());
    EXPECT_EQ(app.window()->rootViewController(), app.controller());

    ASSERT_TRUE(app.set("On/Off", "on").ok());
    ASSERT_EQ(app.alerts().size(), 1u);
    // The app is closed with the pane's alert still unanswered. Closing must not wait for an
    // answer, and it has to take the alert down, since the alert belongs to a pane about to be
    // unloaded.
    const settings_app::Status closed = app.close();
    ASSERT_TRUE(closed.ok()) << closed.error();
    // The class disappears with the library. An object of the pane left alive past this point
    // would refer to code that is no longer loaded.
    EXPECT_EQ(objc_getClass("OndalinePreferencesListController"), nullptr);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty()); // the alert left with the app
    EXPECT_FALSE(app.set("On/Off", "on").ok());

    ASSERT_TRUE(app.open(PANE_PATH).ok());
    EXPECT_EQ(app.cell("On/Off")->value, "on"); // the file stays
    ASSERT_TRUE(app.close().ok());
}

// ---- What a person's input may be ----

TEST_F(SettingsAppTest, InputTheListCannotTakeIsRefused) {
    settings_app::SettingsApp app;
    ASSERT_TRUE(app.open(PANE_PATH).ok());
    // `error` is a fragment to search for, so a row may stop in the middle of a message. `value`
    // is null in the rows that tap, and the test passes it to set() in the other rows alone.
    struct Case {
        bool tap;
        const char* cell;
        const char* value;
        const char* error;
    };
    // Input is refused, not repaired: 1.5 is not cut to 1, "0.5x" is not read as 0.5, empty text
    // is not taken as 0, and the space in "Bars " is not trimmed.
    const Case cases[] = {
        {false, "Nope", "on", "the pane has no cell Nope"},
        {false, "On/Off", "maybe", "a switch is on or off, not \"maybe\""},
        {false, "form", "squares", "\"squares\" is not an entry of form (bars, fullScreen,"},
        {false, "form", "Bars ", "\"Bars \" is not an entry of form"},
        {false, "visibility", "1.5", "the slider visibility goes from 0 to 1"},
        {false, "visibility", "-0.1", "the slider visibility goes from 0 to 1"},
        {false, "visibility", "0.5x", "a slider takes a number, not \"0.5x\""},
        {false, "visibility", "", "a slider takes a number"},
        {false, "respring", "on", "the button cell respring takes no value"},
        {false, "Visualizer", "on", "the group cell Visualizer takes no value"},
        {true, "Visualizer", nullptr, "the group cell Visualizer is not tapped"},
        {true, "Nope", nullptr, "the pane has no cell Nope"},
    };
    for (const Case& c : cases) {
        const settings_app::Status s = c.tap ? app.tap(c.cell) : app.set(c.cell, c.value);
        EXPECT_NE(s.error().find(c.error), std::string::npos)
            << c.cell << " " << (c.value ? c.value : "(tap)") << ": " << s.error();
    }
    // None of the refused inputs may have stored anything. This has to be checked before the first
    // accepted set() below, which creates the file.
    EXPECT_FALSE(std::filesystem::exists(root.host(kFile)));
    EXPECT_TRUE(app.alerts().empty());
    EXPECT_NE(app.tapAlertButton("Cancel").error().find("none is shown"), std::string::npos);

    // The pane's alert is modal: the list waits for its answer.
    ASSERT_TRUE(app.set("On/Off", "on").ok());
    EXPECT_NE(app.set("form", "lotus").error().find("answer it first"), std::string::npos);
    EXPECT_NE(app.tap("respring").error().find("answer it first"), std::string::npos);
    // Buttons are matched by their title, and a wrong one leaves the alert up, so the Cancel that
    // follows still has something to answer.
    EXPECT_NE(app.tapAlertButton("YES").error().find("buttons: Cancel, Respring"), std::string::npos);
    ASSERT_TRUE(app.tapAlertButton("Cancel").ok());
    EXPECT_TRUE(app.set("form", "lotus").ok());
}

TEST_F(SettingsAppTest, ATapFlipsASwitchAndListsTakeValuesOrTitles) {
    settings_app::SettingsApp app;
    ASSERT_TRUE(app.open(PANE_PATH).ok());
    // Nothing is stored yet, so the tap has to start from the specifier's default: on becomes off,
    // and the result is written as a real value.
    ASSERT_TRUE(app.tap("holdGesture").ok()); // on by default
    EXPECT_EQ(preferences::readValue(kDomain, "holdGesture"), NSNumber::no());
    EXPECT_EQ(app.cell("holdGesture")->value, "off");
    ASSERT_TRUE(app.tap("holdGesture").ok());
    EXPECT_EQ(preferences::readValue(kDomain, "holdGesture"), NSNumber::yes());

    // "3D" is the title and "tdA" the value stored for it. The app accepts either form, as the
    // earlier set() with "lotus" shows, but it stores and reports the value.
    ASSERT_TRUE(app.set("form", "3D").ok());
    EXPECT_EQ(preferences::readValue(kDomain, "form")->description(), "tdA");
    EXPECT_EQ(app.cell("form")->value, "tdA");
    auto* formCell = app.controller()->cellForSpecifier(app.controller()->specifierForID("form"));
    ASSERT_TRUE(formCell);
    EXPECT_EQ(formCell->valueLabel()->text(), "3D"); // the list shows the entry's title

    // The upper end of the range is itself allowed. The text "1" must be stored as a number, since
    // the cast below gives null for a string, and it is reported back as "1" without decimals.
    ASSERT_TRUE(app.set("visibility", "1").ok());
    Ref<NSNumber> visibility = cast<NSNumber>(preferences::readValue(kDomain, "visibility"));
    ASSERT_TRUE(visibility);
    EXPECT_EQ(visibility->doubleValue(), 1.0);
    EXPECT_EQ(app.cell("visibility")->value, "1");
}

} // namespace
