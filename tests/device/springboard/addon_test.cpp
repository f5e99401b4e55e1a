#include "HostFixture.h"

#include "platform/foundation/SystemLog.h"

#include <filesystem>

using hosttest::HostTest;

TEST_F(HostTest, AnAddonThatCannotBeLoadedIsReportedAndTheHostBootsWithoutIt) {
    auto c = config();
    c.addonPath = (root.path() / "libMissing.so").string();
    springboard::Springboard sb(c);
    const springboard::Status status = sb.boot();
    EXPECT_NE(status.error.find("cannot load the add-on"), std::string::npos) << status.error;
    EXPECT_NE(status.error.find("libMissing.so: cannot open shared object file"), std::string::npos)
        << status.error;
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
    const springboard::Status status = sb.respring();
    ASSERT_TRUE(status.ok()) << status.error;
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
    // The add-on replaced host methods: the installed implementation is not the host's own.
    Class view = objc_getClass("SBLockScreenView");
    EXPECT_TRUE(class_respondsToSelector(view, rt::sel("checkPeak")));
}

TEST_F(HostTest, RespringUnloadsTheAddonAndLoadsItAgainIntoTheNewClasses) {
    auto c = config();
    c.addonPath = kAddon;
    auto& sb = boot(c);
    const springboard::Status status = sb.respring();
    EXPECT_TRUE(status.ok()) << status.error;
    EXPECT_TRUE(sb.isAddonLoaded());
    EXPECT_TRUE(class_respondsToSelector(objc_getClass("SBLockScreenView"), rt::sel("checkPeak")));
}

#endif
