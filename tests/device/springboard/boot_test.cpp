/*
 * Boots the lock-screen host without an add-on and checks the state it starts in, the classes it
 * registers with the runtime, and that a second boot is refused. The fixture sets the virtual
 * clock to a fixed time before each test, and its boot() keeps the host in a member that lives
 * until TearDown. Views, classes and methods are looked up by their run-time names and type
 * encodings, the same names that hooks use, so renaming one in the host breaks these tests.
 */
#include "HostFixture.h"

#include "device/springboard/DeviceFolders.h"

#include <filesystem>

using hosttest::HostTest;

TEST_F(HostTest, BootWithoutTheAddonBuildsTheLockScreenInTheWindow) {
    auto& sb = boot();
    // The fixture's boot() reports a failure without ending the test, so this stops it before the
    // views are used.
    ASSERT_TRUE(sb.isBooted());
    EXPECT_FALSE(sb.isAddonLoaded());
    // The folders are paths on the device; root.host() turns each into its place under the
    // temporary root.
    for (const char* folder : springboard::kStandardFolders)
        EXPECT_TRUE(std::filesystem::is_directory(root.host(folder))) << folder;

    UIWindow* window = sb.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isHidden());

    // The controller answers `view` through the runtime with the lock-screen view it loaded.
    Ref<UIView> view = msgSend<Ref<UIView>>(sb.lockScreenController(), "view");
    ASSERT_TRUE(view);
    EXPECT_EQ(view.get(), sb.lockScreenView());
    // object_getClass gives the class the object has at run time, which the static type UIView
    // does not show.
    EXPECT_STREQ(class_getName(object_getClass(view)), "SBLockScreenView");
    EXPECT_STREQ(class_getName(object_getClass(sb.lockScreenController())),
                 "SBLockScreenViewController");
    EXPECT_EQ(view->window(), window);
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 320, 568));

    // part() goes from an ivar's name to the view it holds, and ivarNameOf() goes back from the
    // view to the name.
    for (const char* ivar :
         {"_foregroundView", "_foregroundLockView", "_mediaControlsContainerView", "_scrollView"}) {
        UIView* held = part(ivar);
        ASSERT_NE(held, nullptr) << ivar;
        EXPECT_EQ(held->window(), window) << ivar;
        EXPECT_EQ(sb.ivarNameOf(held), ivar);
    }
    EXPECT_EQ(part("_foregroundLockView")->superview(), part("_foregroundView"));
    EXPECT_EQ(part("_foregroundLockView")->frame(), CGRectMake(0, 0, 320, 568));
    EXPECT_TRUE(part("_mediaControlsContainerView")->isHidden());
    // A view that no ivar holds, such as the window, has an empty name.
    EXPECT_EQ(sb.ivarNameOf(window), "");

    auto* pages = cast<UIScrollView>(part("_scrollView"));
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->isPagingEnabled());
    EXPECT_EQ(pages->numberOfPages(), 2);
    EXPECT_EQ(sb.currentPage(), 1);
    // Pages are one screen wide, so page 1, the second of two, begins at 1 × 320.
    EXPECT_EQ(pages->contentOffset(), CGPointMake(320, 0));
    EXPECT_FALSE(view->needsLayout()); // laid out during boot

    EXPECT_TRUE(sb.isDisplayOn());
    EXPECT_EQ(sb.backlightFactor(), 1.0);
    EXPECT_TRUE(sb.isLocked());
    EXPECT_TRUE(sb.backlight().isIdleCountdownRunning());
    // The countdown runs eight seconds from the moment of boot. The exact deadline holds because
    // booting leaves the virtual clock at its start time.
    EXPECT_DOUBLE_EQ(sb.backlight().idleDeadline(), hosttest::kStartTime + 8);

    const std::vector<id> objects = sb.hostObjects();
    for (id expected : {static_cast<id>(sb.lockScreenController()), static_cast<id>(view.get()),
                        static_cast<id>(sb.backlightController())})
        EXPECT_NE(std::find(objects.begin(), objects.end(), expected), objects.end());
}

TEST_F(HostTest, HostClassesAreRunTimeSubclassesOfTheToolkit) {
    // The classes are looked up by name only after a boot, and the fixture keeps that host alive
    // during the checks.
    boot();
    struct Case {
        const char* name;
        Class superclass;
    };
    const Case cases[] = {
        {"SBLockScreenViewController", UIViewController::nativeClass()},
        {"SBLockScreenView", UIView::nativeClass()},
        {"SBLockScreenNotificationCell", UIView::nativeClass()},
        {"MPUNowPlayingController", NSObject::nativeClass()},
        {"SBBacklightController", NSObject::nativeClass()},
        {"SBLockScreenCameraController", NSObject::nativeClass()},
        {"SBLockScreenHintManager", NSObject::nativeClass()},
        {"SBLockScreenBounceAnimator", NSObject::nativeClass()},
        {"SBCameraGrabberView", UIView::nativeClass()},
    };
    for (const Case& c : cases) {
        Class cls = objc_getClass(c.name);
        ASSERT_NE(cls, nullptr) << c.name;
        // Compares the immediate superclass, so a class put in between would fail here.
        EXPECT_EQ(class_getSuperclass(cls), c.superclass) << c.name;
    }
    struct MethodCase {
        const char* cls;
        const char* sel;
        const char* types;
    };
    // An encoding gives the return type, then self (@), the selector (:) and the arguments.
    // "v@:fdi@?" returns nothing and takes a float factor, a double duration, an int source and a
    // block. A hook whose function has other types would read its arguments wrongly.
    const MethodCase methods[] = {
        {"SBLockScreenViewController", "loadView", "v@:"},
        {"SBLockScreenViewController", "view", "@@:"},
        {"SBLockScreenViewController", "finishUIUnlockFromSource:", "v@:i"},
        {"SBLockScreenViewController", "viewDidDisappear:", "v@:B"},
        {"SBLockScreenView", "_setCurrentPage:", "v@:q"},
        {"SBLockScreenView",
         "_averageWallpaperColorForFrame:", "@@:{CGRect={CGPoint=dd}{CGSize=dd}}"},
        {"SBLockScreenView", "didMoveToWindow", "v@:"},
        {"SBBacklightController",
         "animateBacklightToFactor:duration:source:completion:", "v@:fdi@?"},
        {"SBBacklightController", "resetLockScreenIdleTimer", "v@:"},
        {"MPUNowPlayingController", "_registerForNotifications", "v@:"},
    };
    for (const MethodCase& m : methods) {
        // The lookup also searches superclasses, so a method that is inherited is found too.
        Method method = class_getInstanceMethod(objc_getClass(m.cls), rt::sel(m.sel));
        ASSERT_NE(method, nullptr) << m.cls << " " << m.sel;
        EXPECT_STREQ(method_getTypeEncoding(method), m.types) << m.cls << " " << m.sel;
    }
}

TEST_F(HostTest, ASecondBootIsRefused) {
    auto& sb = boot();
    // The same object, booted already, refuses to boot again.
    EXPECT_FALSE(sb.boot().ok());
    // A separate host in the same process is refused while the first is booted.
    springboard::Springboard other(config());
    const foundation::Status status = other.boot();
    EXPECT_NE(status.error().find("another springboard"), std::string::npos) << status.error();
    // The refused host has not taken the first one's place as the current one.
    EXPECT_EQ(springboard::Springboard::current(), &sb);
}
