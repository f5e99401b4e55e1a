// The camera page through the runtime, without the add-on: the slide-up from the grabber, the tap
// bounce, the menu button on the camera page. Every host method of the camera is hooked here with
// MSHookMessageEx, as the add-on hooks them, so the trace shows that the host's own touch handling
// and events reach the hooks, and in which order.
#include "HostFixture.h"

#include "platform/runtime/Substrate.h"

#include <algorithm>
#include <set>

using hosttest::trace;
using Phase = springboard::CameraPage::Phase;
using Trace = std::vector<std::string>;

namespace {

constexpr double W = 320, H = 568;
constexpr CGPoint kOnGrabber{W - 23, H - 23}; // the grabber sits at (W - 38, H - 38), 30 × 30
constexpr CGPoint kBottomLeft{30, H - 30};

// What the hooks do besides tracing and calling the host's implementation.
struct HookBehaviour {
    // The grabber claims the touches of a region to its left and the zone moves there while the
    // last touch was claimed, as the add-on's memo slide does.
    bool claimBottomLeft = false;
    bool claimed = false;
    std::set<std::string> skipPrevious; // selectors whose host implementation is not called
};
HookBehaviour& behaviour() {
    static HookBehaviour b;
    return b;
}
bool runsPrevious(const char* selector) {
    return !behaviour().skipPrevious.contains(selector);
}

bool (*previousPointInside)(id, SEL, CGPoint, id) = nullptr;
bool pointInsideHook(id self, SEL cmd, CGPoint p, id event) {
    trace().push_back("pointInside:withEvent:");
    if (behaviour().claimBottomLeft) {
        behaviour().claimed = p.x >= -390 && p.x <= -200 && p.y >= -50 && p.y <= 70;
        if (behaviour().claimed) return true;
    }
    return previousPointInside(self, cmd, p, event);
}
CGRect (*previousZone)(id, SEL) = nullptr;
CGRect zoneHook(id self, SEL cmd) {
    trace().push_back("_cameraGrabberZone");
    if (behaviour().claimed) return CGRectMake(0, H - 70, 70, 70);
    return previousZone(self, cmd);
}
bool (*previousBounceEnabled)(id, SEL, id, CGPoint) = nullptr;
bool bounceEnabledHook(id self, SEL cmd, id controller, CGPoint location) {
    trace().push_back("_isBounceEnabledForController:locationInWindow:");
    return previousBounceEnabled(self, cmd, controller, location);
}
bool (*previousShouldReceive)(id, SEL, id, id) = nullptr;
bool shouldReceiveHook(id self, SEL cmd, id recognizer, id touch) {
    trace().push_back("gestureRecognizer:shouldReceiveTouch:");
    return previousShouldReceive(self, cmd, recognizer, touch);
}
void (*previousTap)(id, SEL, id) = nullptr;
void tapHook(id self, SEL cmd, id recognizer) {
    trace().push_back("_handleTapGesture:");
    previousTap(self, cmd, recognizer);
}
bool (*previousMenuButton)(id, SEL) = nullptr;
bool menuButtonHook(id self, SEL cmd) {
    const bool handled = previousMenuButton(self, cmd);
    trace().push_back(std::string("handleMenuButtonTap ") + (handled ? "YES" : "NO"));
    return handled;
}

// The controller's methods without arguments: one hook each, tracing its selector.
template <int N> struct PlainHook {
    static inline void (*previous)(id, SEL) = nullptr;
    static inline const char* name = nullptr;
    static void hook(id self, SEL cmd) {
        trace().push_back(name);
        if (runsPrevious(name)) previous(self, cmd);
    }
    static void install(Class cls, const char* selector) {
        name = selector;
        MSHookMessageEx(cls, rt::sel(selector), hook, &previous);
    }
};

void hookCamera() {
    Class controller = objc_getClass("SBLockScreenCameraController");
    PlainHook<0>::install(controller, "prepareForSlideUpAnimation");
    PlainHook<1>::install(controller, "activateCamera");
    PlainHook<2>::install(controller, "_didActivate");
    PlainHook<3>::install(controller, "_removeCameraPreviewViews");
    MSHookMessageEx(controller, rt::sel("handleMenuButtonTap"), menuButtonHook,
                    &previousMenuButton);
    Class hints = objc_getClass("SBLockScreenHintManager");
    MSHookMessageEx(hints, rt::sel("_cameraGrabberZone"), zoneHook, &previousZone);
    MSHookMessageEx(hints, rt::sel("_isBounceEnabledForController:locationInWindow:"),
                    bounceEnabledHook, &previousBounceEnabled);
    MSHookMessageEx(hints, rt::sel("gestureRecognizer:shouldReceiveTouch:"), shouldReceiveHook,
                    &previousShouldReceive);
    MSHookMessageEx(objc_getClass("SBLockScreenBounceAnimator"), rt::sel("_handleTapGesture:"),
                    tapHook, &previousTap);
    MSHookMessageEx(objc_getClass("SBCameraGrabberView"), rt::sel("pointInside:withEvent:"),
                    pointInsideHook, &previousPointInside);
}

// What a touch-down on the lock screen at rest asks: the grabber (through the lock-screen view's
// hit test), then the hint manager for its tap and for its slide-up.
const Trace kTouchDown = {"pointInside:withEvent:",
                          "gestureRecognizer:shouldReceiveTouch:",
                          "_isBounceEnabledForController:locationInWindow:",
                          "_cameraGrabberZone",
                          "gestureRecognizer:shouldReceiveTouch:",
                          "_cameraGrabberZone"};

Trace concat(Trace a, const Trace& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CameraTest : public hosttest::HostTest {
protected:
    springboard::Springboard& bootHooked() {
        auto& sb = boot();
        behaviour() = {};
        hookCamera();
        trace().clear();
        return sb;
    }
    // As the simulator's drag: a move every 0.02 s, then the lift.
    void drag(CGPoint from, CGPoint to, double seconds) {
        const int steps = std::max(1, static_cast<int>(seconds / 0.02));
        board->touch(UITouchPhaseBegan, from);
        for (int i = 1; i <= steps; ++i) {
            advance(seconds / steps);
            const double f = static_cast<double>(i) / steps;
            board->touch(UITouchPhaseMoved,
                         CGPointMake(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f));
        }
        board->touch(UITouchPhaseEnded, to);
    }
    void tap(CGPoint at) {
        board->touch(UITouchPhaseBegan, at);
        advance(0.05);
        board->touch(UITouchPhaseEnded, at);
    }
    void openCameraPage() {
        drag(kOnGrabber, CGPointMake(kOnGrabber.x, kOnGrabber.y - 300), 0.3);
        advance(0.5);
        ASSERT_EQ(board->cameraPage().phase(), Phase::Open);
    }
    UIView* container() const {
        return cast<UIView>(rt::ivarNamed(board->cameraController(), "_cameraContainerView"));
    }
    UIView* preview() const {
        return cast<UIView>(rt::ivarNamed(board->cameraController(), "_cameraPreviewView"));
    }
    double contentTop() const { return part("_foregroundView")->frame().origin.y; }
};

} // namespace

TEST_F(CameraTest, ADragUpFromTheGrabberOpensTheCameraPageInThePhonesOrder) {
    auto& sb = bootHooked();
    board->touch(UITouchPhaseBegan, kOnGrabber);
    EXPECT_EQ(sb.window()->activeTouch()->view(), part("_cameraGrabberView"));
    board->touch(UITouchPhaseEnded, kOnGrabber);
    trace().clear();

    drag(kOnGrabber, CGPointMake(kOnGrabber.x, kOnGrabber.y - 300), 0.3);
    // The finger let go above a quarter of the screen: the camera starts as the page slides on.
    EXPECT_EQ(trace(), concat(kTouchDown, {"prepareForSlideUpAnimation", "activateCamera"}));
    EXPECT_EQ(sb.cameraPage().phase(), Phase::Opening);
    EXPECT_TRUE(sb.cameraPage().isCameraRunning());
    EXPECT_NEAR(contentTop(), -300, 0.5);

    advance(springboard::CameraPage::kSlideSeconds + 0.05);
    EXPECT_EQ(trace().back(), "_didActivate");
    EXPECT_EQ(sb.cameraPage().phase(), Phase::Open);
    // The content is up off the screen; the camera page at the back of the lock-screen view shows
    // the preview, whose viewfinder runs.
    EXPECT_EQ(contentTop(), -H);
    EXPECT_EQ(part("_scrollView")->frame().origin.y, -H);
    ASSERT_NE(container(), nullptr);
    EXPECT_EQ(container()->superview(), sb.lockScreenView());
    EXPECT_EQ(sb.lockScreenView()->subviews().front().get(), container());
    EXPECT_EQ(container()->frame(), CGRectMake(0, 0, W, H));
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->superview(), container());
    EXPECT_FALSE(preview()->subviews().empty());
    EXPECT_EQ(sb.ivarNameOf(container()), "_cameraContainerView");

    // On the open page a tap in the grabber zone neither bounces nor slides the page again.
    trace().clear();
    tap(kOnGrabber);
    EXPECT_EQ(trace(), Trace(kTouchDown.begin() + 1, kTouchDown.end()));
    EXPECT_FALSE(sb.cameraPage().isBouncing());
    EXPECT_EQ(sb.cameraPage().phase(), Phase::Open);
}

TEST_F(CameraTest, TapsBounceTheLockScreenOnlyInTheGrabberZoneOfTheLockPage) {
    struct Case {
        const char* what;
        CGPoint at;
        std::int64_t page;
        bool bounces;
    };
    const Case cases[] = {
        {"on the grabber", kOnGrabber, 1, true},
        {"in the zone beside the grabber", {W - 60, H - 60}, 1, true},
        {"just outside the zone", {W - 71, H - 30}, 1, false},
        {"in the middle of the screen", {W / 2, H / 2}, 1, false},
        {"in the zone on the passcode page", {W - 60, H - 60}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& sb = bootHooked();
        if (c.page != 1) sb.setPage(c.page);
        trace().clear();
        tap(c.at);
        const bool tapped =
            std::find(trace().begin(), trace().end(), "_handleTapGesture:") != trace().end();
        EXPECT_EQ(tapped, c.bounces);
        EXPECT_EQ(sb.cameraPage().isBouncing(), c.bounces);
        if (c.bounces) {
            EXPECT_EQ(trace(), concat(kTouchDown, {"_handleTapGesture:"}));
            // Up a little at the middle of the bounce, then back down.
            advance(springboard::CameraPage::kBounceSeconds / 2);
            EXPECT_NEAR(contentTop(), -springboard::CameraPage::kBounceHeight, 1);
            advance(springboard::CameraPage::kBounceSeconds);
            EXPECT_FALSE(sb.cameraPage().isBouncing());
        }
        EXPECT_EQ(contentTop(), 0);
        EXPECT_EQ(sb.cameraPage().phase(), Phase::Down);
        board.reset();
    }
}

TEST_F(CameraTest, AShortDragSlidesBackAndRemovesThePreview) {
    auto& sb = bootHooked();
    drag(kOnGrabber, CGPointMake(kOnGrabber.x, kOnGrabber.y - 100), 0.2); // under H / 4
    EXPECT_EQ(trace(), concat(kTouchDown, {"prepareForSlideUpAnimation"}));
    EXPECT_EQ(sb.cameraPage().phase(), Phase::Closing);
    EXPECT_EQ(container()->superview(), sb.lockScreenView());

    advance(springboard::CameraPage::kSlideSeconds + 0.05);
    EXPECT_EQ(trace().back(), "_removeCameraPreviewViews");
    EXPECT_EQ(sb.cameraPage().phase(), Phase::Down);
    EXPECT_EQ(contentTop(), 0);
    EXPECT_EQ(container()->superview(), nullptr);
    EXPECT_EQ(preview(), nullptr);
    EXPECT_FALSE(sb.cameraPage().isCameraRunning());
    // A drag sideways from the grabber is no slide-up at all.
    trace().clear();
    drag(kOnGrabber, CGPointMake(kOnGrabber.x - 100, kOnGrabber.y), 0.2);
    EXPECT_EQ(trace(), kTouchDown);
}

TEST_F(CameraTest, TheMenuButtonOnTheCameraPageClosesItAndReturnsToTheLockScreen) {
    auto& sb = bootHooked();
    openCameraPage();
    EXPECT_FALSE(sb.backlight().isIdleCountdownRunning()); // the camera in use holds the display
    trace().clear();
    sb.home();
    EXPECT_EQ(trace(), (Trace{"_removeCameraPreviewViews", "handleMenuButtonTap YES"}));
    EXPECT_EQ(sb.cameraPage().phase(), Phase::Down);
    EXPECT_EQ(contentTop(), 0);
    EXPECT_EQ(container()->superview(), nullptr);
    EXPECT_EQ(preview(), nullptr);
    EXPECT_FALSE(sb.cameraPage().isCameraRunning());
    EXPECT_TRUE(sb.backlight().isIdleCountdownRunning());
    // On the lock screen the menu button is not the camera's.
    trace().clear();
    sb.home();
    EXPECT_TRUE(trace().empty());
    // The page opens again from the grabber.
    openCameraPage();
}

TEST_F(CameraTest, HooksThatClaimTheBottomLeftCornerOpenThePageWithoutTheCamera) {
    auto& sb = bootHooked();
    behaviour().claimBottomLeft = true;
    behaviour().skipPrevious = {"activateCamera", "_didActivate"};
    board->touch(UITouchPhaseBegan, kBottomLeft);
    // The hooked hit test made the grabber take a touch far from it, and the hooked zone let the
    // slide-up have it.
    EXPECT_EQ(sb.window()->activeTouch()->view(), part("_cameraGrabberView"));
    EXPECT_EQ(trace(), kTouchDown);
    board->touch(UITouchPhaseEnded, kBottomLeft);
    trace().clear();

    drag(kBottomLeft, CGPointMake(kBottomLeft.x, kBottomLeft.y - 300), 0.3);
    advance(0.5);
    EXPECT_EQ(trace(),
              concat(kTouchDown, {"prepareForSlideUpAnimation", "activateCamera", "_didActivate"}));
    EXPECT_EQ(sb.cameraPage().phase(), Phase::Open);
    EXPECT_FALSE(sb.cameraPage().isCameraRunning());
    EXPECT_FALSE(sb.cameraPage().isActive());
    EXPECT_TRUE(sb.backlight().isIdleCountdownRunning()); // no camera in use holds the display
    EXPECT_EQ(preview()->superview(), container());
    EXPECT_TRUE(preview()->subviews().empty()); // a camera that never started shows no viewfinder
}

TEST_F(CameraTest, APressInTheMiddleStillReachesTheForegroundButADragOnTheGrabberDoesNot) {
    auto& sb = bootHooked();
    Ref<UILongPressGestureRecognizer> press = make<UILongPressGestureRecognizer>();
    press->setMinimumPressDuration(0.25);
    part("_foregroundView")->addGestureRecognizer(press);

    board->touch(UITouchPhaseBegan, CGPointMake(W / 2, H / 2));
    advance(0.3);
    EXPECT_EQ(press->state(), UIGestureRecognizerStateBegan);
    board->touch(UITouchPhaseEnded, CGPointMake(W / 2, H / 2));
    EXPECT_EQ(sb.cameraPage().phase(), Phase::Down);

    trace().clear();
    board->touch(UITouchPhaseBegan, kOnGrabber);
    advance(0.3); // held still on the grabber: no long press
    EXPECT_EQ(press->state(), UIGestureRecognizerStatePossible);
    board->touch(UITouchPhaseMoved, CGPointMake(kOnGrabber.x, kOnGrabber.y - 40));
    EXPECT_EQ(sb.cameraPage().phase(), Phase::Tracking);
    EXPECT_EQ(press->state(), UIGestureRecognizerStatePossible);
    board->touch(UITouchPhaseEnded, CGPointMake(kOnGrabber.x, kOnGrabber.y - 40));
}

TEST_F(CameraTest, TheDisplayTurningOffClosesTheCameraPage) {
    auto& sb = bootHooked();
    openCameraPage();
    advance(30); // far past the idle timeout: the camera in use keeps the display lit
    EXPECT_TRUE(sb.isDisplayOn());
    trace().clear();
    sb.lockButton();
    EXPECT_FALSE(sb.isDisplayOn());
    EXPECT_EQ(trace(), Trace{"_removeCameraPreviewViews"});
    EXPECT_EQ(sb.cameraPage().phase(), Phase::Down);
    EXPECT_EQ(contentTop(), 0);
    sb.lockButton();
    EXPECT_TRUE(sb.backlight().isIdleCountdownRunning());
}

TEST_F(CameraTest, ARespringInTheMiddleOfTheSlideLeavesNoHostObjectBehind) {
    auto& sb = bootHooked();
    drag(kOnGrabber, CGPointMake(kOnGrabber.x, kOnGrabber.y - 300), 0.3);
    ASSERT_EQ(sb.cameraPage().phase(), Phase::Opening); // its animation timer is running
    const foundation::Status status = sb.respring();
    EXPECT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(sb.cameraPage().phase(), Phase::Down);
    EXPECT_EQ(contentTop(), 0);
}
