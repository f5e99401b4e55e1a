/*
 * Shuts the host down and boots it again within one process, checking what has to go (its
 * registered classes, views, timers and the active audio session) and what has to stay (files on
 * the device root). A counting hook placed on a host class before the shutdown shows by its
 * silence afterwards that the class was built anew. The second test keeps a strong reference
 * across the shutdown: the status then names the surviving class, and the next boot is refused.
 */
#include "HostFixture.h"

#include "platform/audio/AVAudioSession.h"
#include "platform/runtime/Substrate.h"

using hosttest::HostTest;

namespace {

const char* const kHostClasses[] = {
    "SBLockScreenViewController",
    "SBLockScreenView",
    "SBLockScreenNotificationCell",
    "MPUNowPlayingController",
    "SBBacklightController",
    "SBLockScreenCameraController",
    "SBLockScreenHintManager",
    "SBLockScreenBounceAnimator",
    "SBCameraGrabberView",
    "CVResources",
    "CVAPI",
    "CVTimeDateAndMusicContainerView",
};

// Never reset, so the 1 counted before the shutdown must still be 1 after the new host turns a
// page.
int hookedPages = 0;
void (*previousSetPage)(id, SEL, std::int64_t) = nullptr;
void setPageHook(id self, SEL cmd, std::int64_t page) {
    ++hookedPages;
    previousSetPage(self, cmd, page);
}

} // namespace

TEST_F(HostTest, RespringDisposesTheClassesAndBootsAFreshHost) {
    auto c = config();
    c.companion = companion::Mode::Enabled;
    auto& sb = boot(c);
    MSHookMessageEx(objc_getClass("SBLockScreenView"), rt::sel("_setCurrentPage:"), setPageHook,
                    &previousSetPage);
    sb.setPage(0);
    EXPECT_EQ(hookedPages, 1);
    root.write("/var/mobile/Library/Ondaline/kept.txt", "still here");
    AVAudioSession::sharedInstance()->setActive(true, nullptr);
    // Weak references do not keep the view and the controller alive, so both turn null only if the
    // shutdown drops the last strong reference.
    Weak<UIView> oldView = sb.lockScreenView();
    Weak<NSObject> oldController = sb.lockScreenController();

    ASSERT_TRUE(sb.shutdown().ok());
    EXPECT_FALSE(sb.isBooted());
    EXPECT_EQ(springboard::Springboard::current(), nullptr);
    for (const char* name : kHostClasses)
        EXPECT_EQ(objc_getClass(name), nullptr) << name;
    EXPECT_FALSE(oldView);
    EXPECT_FALSE(oldController);
    EXPECT_TRUE(sb.hostObjects().empty());
    EXPECT_TRUE(NSRunLoop::mainRunLoop()->timers().empty());
    EXPECT_FALSE(AVAudioSession::sharedInstance()->isActive());

    const foundation::Status booted = sb.boot();
    ASSERT_TRUE(booted.ok()) << booted.error();
    for (const char* name : kHostClasses)
        EXPECT_NE(objc_getClass(name), nullptr) << name;
    // New classes carry the host's own methods only: the hook went with the old class.
    sb.setPage(0);
    EXPECT_EQ(hookedPages, 1);
    EXPECT_EQ(sb.currentPage(), 0);
    EXPECT_EQ(root.read("/var/mobile/Library/Ondaline/kept.txt"), "still here");
    EXPECT_TRUE(sb.isDisplayOn());
    EXPECT_EQ(part("_foregroundView")->window(), sb.window());

    // The page is 0 at this point, so reading 1 afterwards shows that the respring started from
    // fresh state.
    ASSERT_TRUE(sb.respring().ok());
    EXPECT_TRUE(sb.isBooted());
    EXPECT_EQ(sb.currentPage(), 1);
}

TEST_F(HostTest, AHostObjectThatOutlivesTheHostKeepsItsClassAndIsReported) {
    auto& sb = boot();
    Ref<UIView> kept = sb.lockScreenView(); // someone holds on to the lock-screen view
    const foundation::Status down = sb.shutdown();
    EXPECT_NE(down.error().find("SBLockScreenView"), std::string::npos) << down.error();
    EXPECT_NE(objc_getClass("SBLockScreenView"), nullptr);
    EXPECT_STREQ(class_getName(object_getClass(kept)), "SBLockScreenView"); // still a valid class
    // A class with no surviving instance is still disposed of.
    EXPECT_EQ(objc_getClass("SBBacklightController"), nullptr);

    const foundation::Status again = sb.boot();
    EXPECT_NE(again.error().find("SBLockScreenView"), std::string::npos) << again.error();
    EXPECT_FALSE(sb.isBooted());
}
