#include "HostFixture.h"

#include "platform/foundation/Foundation.h"

#include <filesystem>

using hosttest::HostTest;

TEST_F(HostTest, AnAddonThatCannotBeLoadedIsReportedAndTheHostBootsWithoutIt) {
    auto c = config();
    c.addonPath = (root.path() / "libMissing.so").string();
    springboard::Springboard sb(c);
    const foundation::Status status = sb.boot();
    EXPECT_NE(status.error().find("cannot load the add-on"), std::string::npos) << status.error();
    EXPECT_NE(status.error().find("libMissing.so: cannot open shared object file"), std::string::npos)
        << status.error();
    EXPECT_TRUE(sb.isBooted());
    EXPECT_FALSE(sb.isAddonLoaded());
    EXPECT_NE(sb.lockScreenView(), nullptr);
    const auto& lines = foundation::SystemLog::shared().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const foundation::LogLine& l) {
        return l.text.find("libMissing.so") != std::string::npos;
    }));
    EXPECT_TRUE(sb.shutdown().ok());
}

namespace {

// The probe add-on's lines of the system log, without their prefix.
std::vector<std::string> probeLines() {
    std::vector<std::string> out;
    for (const foundation::LogLine& l : foundation::SystemLog::shared().lines())
        if (l.text.rfind("probe: ", 0) == 0) out.push_back(l.text.substr(7));
    return out;
}

springboard::Configuration withProbe(springboard::Configuration c) {
    c.addonPath = PROBE_ADDON_PATH;
    return c;
}

using Lines = std::vector<std::string>;

} // namespace

TEST_F(HostTest, BootLoadsTheAddonFirstAndSendsItTheDocumentedMessagesInOrder) {
    auto& sb = boot(withProbe(config()));
    EXPECT_TRUE(sb.isAddonLoaded());
    EXPECT_EQ(probeLines(),
              (Lines{"installed, load 1", "loadView", "didMoveToWindow", "layoutSubviews",
                     "_setCurrentPage: 1", "_handleDisplayTurnedOn",
                     // the commit at the end of the turn shows the time the display lit at
                     "layoutSubviews"}));
}

TEST_F(HostTest, RespringUnloadsTheAddonAndItsHooksGoIntoTheNewClasses) {
    auto& sb = boot(withProbe(config()));
    foundation::SystemLog::shared().clear();
    const foundation::Status status = sb.respring();
    ASSERT_TRUE(status.ok()) << status.error();
    const Lines lines = probeLines();
    ASSERT_GE(lines.size(), 3u);
    // Taking the view out of the window is the last thing the old add-on sees before it unloads;
    // the new copy starts from fresh state.
    EXPECT_EQ(lines[0], "didMoveToWindow");
    EXPECT_EQ(lines[1], "unloaded");
    EXPECT_EQ(lines[2], "installed, load 1");

    foundation::SystemLog::shared().clear();
    sb.setPage(0);
    EXPECT_EQ(probeLines(), (Lines{"_setCurrentPage: 0", "layoutSubviews"}));
    ASSERT_TRUE(sb.shutdown().ok());
    EXPECT_EQ(probeLines().back(), "unloaded");
}

#ifdef SPRINGBOARD_TESTS_WITH_ADDON

namespace {
const std::string kAddon = ONDALINE_BINARY_DIR "/lib/libOndaline.so";
const char* const kPreferences =
    "/var/mobile/Library/Preferences/com.Kestrow.OndalinePreferences.plist";
} // namespace

TEST_F(HostTest, BootingWithTheAddonOnAnEmptyDeviceCreatesItsPreferences) {
    std::filesystem::remove_all(root.host("/var")); // nothing under the root at all
    auto c = config();
    c.addonPath = kAddon;
    auto& sb = boot(c);
    EXPECT_TRUE(sb.isAddonLoaded());
    EXPECT_TRUE(std::filesystem::is_regular_file(root.host(kPreferences)));
    // Its module initialiser ran against the host classes: it added its methods to them.
    Class view = objc_getClass("SBLockScreenView");
    EXPECT_TRUE(class_respondsToSelector(view, rt::sel("checkPeak")));
}

// The add-on's settings with the visualizer on, as the preference pane writes them.
void writeVisualizerPreferences() {
    Ref<NSMutableDictionary> prefs = make<NSMutableDictionary>();
    prefs->setObject(NSString::stringWithUTF8String("TRUE"), "visualizer");
    prefs->setObject(NSString::stringWithUTF8String("bars"), "form");
    prefs->setObject(NSString::stringWithUTF8String("TRUE"), "holdGesture");
    ASSERT_TRUE(prefs->writeToFile(kPreferences, true));
}

TEST_F(HostTest, TheAddonBuildsItsVisualizerInTheHostsViewsAndLivesThroughEveryEvent) {
    writeVisualizerPreferences();
    auto c = config();
    c.addonPath = kAddon;
    auto& sb = boot(c);
    sb.setWallpaperColor(0.2, 0.4, 0.6);
    // The elements go into the view held in "_foregroundLockView"; the marker, tinted with the
    // wallpaper's average colour, and the hold gesture go on "_foregroundView".
    sb.unlock();
    sb.lock(); // back in the window: the add-on builds its content again, on the new wallpaper
    EXPECT_FALSE(part("_foregroundLockView")->subviews().empty());
    UIView* marker = nullptr;
    for (const Ref<UIView>& sub : part("_foregroundView")->subviews())
        if (sub->frame() == CGRectMake(7, 568 - 37, 30, 30)) marker = sub;
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(marker->backgroundColor(), nullptr);
    EXPECT_NEAR(marker->backgroundColor()->red(), 0.2, 3e-3);
    EXPECT_NEAR(marker->backgroundColor()->green(), 0.4, 3e-3);
    EXPECT_NEAR(marker->backgroundColor()->blue(), 0.6, 3e-3);
    EXPECT_FALSE(part("_foregroundView")->gestureRecognizers().empty());

    sb.notification("Alice: hello");
    sb.music(true);
    sb.setPage(0);
    sb.setPage(1);
    // A quick touch: a press held past a quarter second would start a memo, which keeps the
    // backlight on until its save prompt is answered.
    sb.touch(UITouchPhaseBegan, CGPointMake(160, 300));
    advance(0.1);
    sb.touch(UITouchPhaseEnded, CGPointMake(160, 300));
    advance(20); // idle fade to dark
    EXPECT_FALSE(sb.isDisplayOn());
    sb.home();
    sb.music(false);
    sb.unlock();
    sb.lockButton();
    EXPECT_TRUE(sb.isLocked());
    const foundation::Status status = sb.respring();
    EXPECT_TRUE(status.ok()) << status.error();
    EXPECT_FALSE(part("_foregroundLockView")->subviews().empty());
}

TEST_F(HostTest, RespringUnloadsTheAddonAndLoadsItAgainIntoTheNewClasses) {
    auto c = config();
    c.addonPath = kAddon;
    auto& sb = boot(c);
    const foundation::Status status = sb.respring();
    EXPECT_TRUE(status.ok()) << status.error();
    EXPECT_TRUE(sb.isAddonLoaded());
    EXPECT_TRUE(class_respondsToSelector(objc_getClass("SBLockScreenView"), rt::sel("checkPeak")));
}

#endif
