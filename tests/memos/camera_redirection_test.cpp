// The camera hooks' decisions: which grabber touches arm the memo page, and what the hint manager
// answers in each state. The host's own implementations are stand-ins that record their calls.
#include "memos/CameraRedirection.h"
#include "memos/MemoSession.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ondaline;

namespace {

int previousCalls = 0;
bool hostPointInside(id, SEL, CGPoint, id) {
    ++previousCalls;
    return false;
}
const CGRect kHostZone = CGRectMake(250, 498, 70, 70);
CGRect hostZone(id, SEL) {
    ++previousCalls;
    return kHostZone;
}
void hostTap(id, SEL, id) {
    ++previousCalls;
}

// A hint manager with its tap recogniser in `_tapGesture`, as the host has one.
Ref<NSObject> hintManagerWith(UIGestureRecognizer* tap) {
    Class cls = objc_getClass("TestHintManager");
    if (!cls) {
        cls = objc_allocateClassPair(NSObject::nativeClass(), "TestHintManager");
        class_addIvar(cls, "_tapGesture");
        objc_registerClassPair(cls);
    }
    Ref<NSObject> manager = class_createInstance(cls);
    object_setIvar(manager, class_getInstanceVariable(cls, "_tapGesture"), tap);
    return manager;
}

} // namespace

TEST(CameraRedirection, GrabberTouchesInTheMemoRegionArmTheMemoPage) {
    previous_SBCameraGrabberView_pointInside = hostPointInside;
    struct Case {
        CGPoint point;
        bool menuBefore;
        bool claimed, menuAfter, askedHost;
    };
    const Case cases[] = {
        {{-300, 0}, false, true, true, false},
        {{-390, -50}, false, true, true, false}, // the region's bounds are inside
        {{-200, 70}, false, true, true, false},
        {{-300, -60},
         true,
         false,
         true,
         true}, // above the region: `memoGrabberHit` stays as it was
        {{-300, -60}, false, false, false, true},
        {{-100, 0}, true, false, false, true}, // the camera grabber itself
        {{-300, 80}, true, false, false, true},
        {{-391, 0}, true, false, false, true},
    };
    for (const auto& c : cases) {
        memoGrabberHit = c.menuBefore;
        previousCalls = 0;
        const bool claimed = SBCameraGrabberView_pointInside(nullptr, nullptr, c.point, nullptr);
        EXPECT_EQ(claimed, c.claimed) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(memoGrabberHit, c.menuAfter) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(previousCalls == 1, c.askedHost) << c.point.x << ", " << c.point.y;
    }
    // While the memo page is open the host decides and `memoGrabberHit` stays.
    memoPageOpen = true;
    memoGrabberHit = true;
    EXPECT_FALSE(SBCameraGrabberView_pointInside(nullptr, nullptr, {-100, 0}, nullptr));
    EXPECT_TRUE(memoGrabberHit);
}

TEST(CameraRedirection, TheZoneAndTheTapHintFollowTheMemoPageState) {
    previous_SBLockScreenHintManager_cameraGrabberZone = hostZone;
    previous_SBLockScreenBounceAnimator_handleTapGesture = hostTap;
    Ref<UITapGestureRecognizer> tap = make<UITapGestureRecognizer>();
    Ref<NSObject> manager = hintManagerWith(tap);
    const double H = UIScreen::mainScreen()->bounds().size.height;
    struct Case {
        bool memoGrabberHit, open;
        CGRect zone;
        std::optional<bool> tapEnabled; // none: left as it was
        bool bounces;
    };
    const Case cases[] = {
        {false, false, kHostZone, true, true},
        {true, false, CGRectMake(0, H - 70, 70, 70), std::nullopt, true},
        {true, true, CGRectZero, false, false},
    };
    for (const auto& c : cases) {
        memoGrabberHit = c.memoGrabberHit;
        memoPageOpen = c.open;
        for (bool before : {false, true}) {
            tap->setEnabled(before);
            EXPECT_EQ(SBLockScreenHintManager_cameraGrabberZone(manager, nullptr), c.zone);
            EXPECT_EQ(tap->isEnabled(), c.tapEnabled.value_or(before));
        }
        previousCalls = 0;
        SBLockScreenBounceAnimator_handleTapGesture(nullptr, nullptr, tap);
        EXPECT_EQ(previousCalls, c.bounces ? 1 : 0);
    }
    // The reminder panel stops tap bounces even with the memo page closed.
    memoGrabberHit = memoPageOpen = false;
    memoSession.reminderPanelOpen = true;
    previousCalls = 0;
    SBLockScreenBounceAnimator_handleTapGesture(nullptr, nullptr, tap);
    EXPECT_EQ(previousCalls, 0);
    EXPECT_EQ(foundation::SystemLog::shared().lines().back().text, "Stop tap bounce");
}
