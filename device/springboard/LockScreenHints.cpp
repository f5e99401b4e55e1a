// SBLockScreenHintManager and SBLockScreenBounceAnimator: the lock screen's hints around the camera
// grabber. The hint manager owns two recognisers on the lock-screen view and is their delegate:
// `_tapGesture`, whose tap makes the bounce animator hop the lock screen (a hint that it slides),
// and `_panGesture`, the slide-up that pulls the camera page up. Both take only touches that begin
// in the camera grabber zone while the lock screen is at rest; every question on the way is a
// message, so a replaced method decides.
//
// Hint manager:
//   _cameraGrabberZone                               the zone, in window coordinates: the 70-point
//                                                    square in the bottom-right corner
//   _isBounceEnabledForController:locationInWindow:  the location is in the zone and the
//                                                    controller's lock screen is at rest
//   gestureRecognizer:shouldReceiveTouch:            the tap: bounce enabled for the lock-screen
//                                                    controller there; the slide-up: the touch
//                                                    began in the zone on the lock screen at rest
//   gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:
//                                                    never: a touch is a tap or a slide, not both
//   _handlePanGesture:                               the slide-up's action: the camera page follows
//   _slideAnimationFrame:                            the slide's animation timer
// Bounce animator:
//   _handleTapGesture:                               the tap's action: the bounce
//   _bounceAnimationFrame:                           the bounce's animation timer
#include "device/springboard/CameraPage.h"
#include "device/springboard/HostMethods.h"
#include "device/springboard/LockScreenView.h"
#include "device/springboard/SlideUpGestureRecognizer.h"
#include "device/springboard/Springboard.h"

namespace springboard {

namespace {

constexpr double kZoneSide = 70;

void setIvar(id object, const char* name, id value) {
    object_setIvar(object, class_getInstanceVariable(object_getClass(object), name), value);
}

// The lock screen of `controller` shows its lock page and the camera page is down.
bool lockScreenAtRest(id controller) {
    Springboard* board = Springboard::current();
    auto* lockScreenController = cast<UIViewController>(controller);
    if (!board || !lockScreenController || !board->cameraPage().isDown()) return false;
    UIScrollView* pages = lockScreenPageView(lockScreenController->viewIfLoaded());
    return pages && pages->currentPage() == 1;
}

bool inZone(id hintManager, CGPoint locationInWindow) {
    return CGRectContainsPoint(msgSend<CGRect>(hintManager, "_cameraGrabberZone"),
                               locationInWindow);
}

// ---- Hint manager ----

CGRect cameraGrabberZone(id, SEL) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    return CGRectMake(screen.size.width - kZoneSide, screen.size.height - kZoneSide, kZoneSide,
                      kZoneSide);
}

bool isBounceEnabledForController(id self, SEL, id controller, CGPoint locationInWindow) {
    return inZone(self, locationInWindow) && lockScreenAtRest(controller);
}

bool shouldReceiveTouch(id self, SEL, id recognizer, id touch) {
    Springboard* board = Springboard::current();
    auto* t = cast<UITouch>(touch);
    if (!board || !t) return false;
    const CGPoint location = t->locationInView(nullptr);
    if (recognizer == rt::ivarNamed(self, "_tapGesture"))
        return msgSend<bool>(self, "_isBounceEnabledForController:locationInWindow:",
                             board->lockScreenController(), location);
    if (recognizer == rt::ivarNamed(self, "_panGesture"))
        return inZone(self, location) && lockScreenAtRest(board->lockScreenController());
    return true;
}

bool shouldRecognizeSimultaneously(id, SEL, id, id) {
    return false;
}

void handlePanGesture(id, SEL, id recognizer) {
    Springboard* board = Springboard::current();
    auto* slide = cast<SBSlideUpGestureRecognizer>(recognizer);
    if (!board || !slide) return;
    CameraPage& page = board->cameraPage();
    switch (slide->state()) {
    case UIGestureRecognizerStateBegan:
        page.beginSlide(slide->rise());
        break;
    case UIGestureRecognizerStateChanged:
        page.trackSlide(slide->rise());
        break;
    case UIGestureRecognizerStateEnded:
        page.endSlide(slide->rise(), false);
        break;
    case UIGestureRecognizerStateCancelled:
        page.endSlide(slide->rise(), true);
        break;
    default:
        break;
    }
}

void animationFrame(id, SEL, id timer) {
    if (Springboard* board = Springboard::current())
        board->cameraPage().animationFrame(cast<NSTimer>(timer));
}

// ---- Bounce animator ----

void handleTapGesture(id self, SEL, id recognizer) {
    auto* tap = cast<UIGestureRecognizer>(recognizer);
    Springboard* board = Springboard::current();
    if (board && tap && tap->state() == UIGestureRecognizerStateRecognized)
        board->cameraPage().bounce(self);
}

} // namespace

void attachHintGestures(id hintManager, id bounceAnimator, UIView* lockScreenView) {
    if (!hintManager || !lockScreenView) return;
    Ref<UITapGestureRecognizer> tap =
        make<UITapGestureRecognizer>(bounceAnimator, rt::sel("_handleTapGesture:"));
    tap->setDelegate(hintManager);
    Ref<SBSlideUpGestureRecognizer> slide =
        make<SBSlideUpGestureRecognizer>(hintManager, rt::sel("_handlePanGesture:"));
    slide->setDelegate(hintManager);
    lockScreenView->addGestureRecognizer(tap);
    lockScreenView->addGestureRecognizer(slide);
    setIvar(hintManager, "_tapGesture", tap);
    setIvar(hintManager, "_panGesture", slide);
}

void addHintManagerMethods(Class cls) {
    addHostMethod(cls, "_cameraGrabberZone", rt::imp(cameraGrabberZone),
                  "{CGRect={CGPoint=dd}{CGSize=dd}}@:");
    addHostMethod(cls, "_isBounceEnabledForController:locationInWindow:",
                  rt::imp(isBounceEnabledForController), "B@:@{CGPoint=dd}");
    addHostMethod(cls, "gestureRecognizer:shouldReceiveTouch:", rt::imp(shouldReceiveTouch),
                  "B@:@@");
    addHostMethod(cls, "gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:",
                  rt::imp(shouldRecognizeSimultaneously), "B@:@@");
    addHostMethod(cls, "_handlePanGesture:", rt::imp(handlePanGesture), "v@:@");
    addHostMethod(cls, "_slideAnimationFrame:", rt::imp(animationFrame), "v@:@");
}

void addBounceAnimatorMethods(Class cls) {
    addHostMethod(cls, "_handleTapGesture:", rt::imp(handleTapGesture), "v@:@");
    addHostMethod(cls, "_bounceAnimationFrame:", rt::imp(animationFrame), "v@:@");
}

} // namespace springboard
