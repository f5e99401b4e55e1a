#include "memos/CameraRedirection.h"

#include "lockscreen/LockScreenViews.h"
#include "memos/MemoList.h"
#include "memos/MemoPage.h"
#include "memos/MemoSession.h"
#include "memos/Playback.h"
#include "meter/Companion.h"
#include "meter/MeterState.h"

namespace ondaline {

bool memoGrabberHit = false;
bool memoPageOpen = false;

namespace {
// The memo page: made on the first memo slide-up and kept.
Ref<UIView> memoPageView;
// The camera controller's container view, read at each slide-up.
Ref<UIView> cameraContainer;
} // namespace

bool (*previous_SBCameraGrabberView_pointInside)(id, SEL, CGPoint, id) = nullptr;
CGRect (*previous_SBLockScreenHintManager_cameraGrabberZone)(id, SEL) = nullptr;
bool (*previous_SBLockScreenHintManager_isBounceEnabled)(id, SEL, id, CGPoint) = nullptr;
bool (*previous_SBLockScreenHintManager_shouldReceiveTouch)(id, SEL, id, id) = nullptr;
void (*previous_SBLockScreenBounceAnimator_handleTapGesture)(id, SEL, id) = nullptr;
void (*previous_SBLockScreenCameraController_activateCamera)(id, SEL) = nullptr;
void (*previous_SBLockScreenCameraController_didActivate)(id, SEL) = nullptr;
void (*previous_SBLockScreenCameraController_prepareForSlideUp)(id, SEL) = nullptr;
bool (*previous_SBLockScreenCameraController_handleMenuButtonTap)(id, SEL) = nullptr;
void (*previous_SBLockScreenCameraController_removeCameraPreviewViews)(id, SEL) = nullptr;

namespace {

CGRect screen() {
    return UIScreen::mainScreen()->bounds();
}

// The hint manager's tap recogniser, found by name; a host without it has nothing to switch.
void setTapGestureEnabled(id hintManager, bool enabled) {
    rt::send(cast<UIGestureRecognizer>(rt::ivarNamed(hintManager, "_tapGesture")),
             &UIGestureRecognizer::setEnabled, enabled);
}

void showMemoPage(id cameraController) {
    cameraContainer =
        Ref<UIView>(cast<UIView>(rt::ivarNamed(cameraController, "_cameraContainerView")));
    if (!memoGrabberHit) {
        if (memoPageView) memoPageView->removeFromSuperview();
        return;
    }
    if (!memoPageView) {
        memoPageView = make<UIView>(screen());
        memoPageView->setBackgroundColor(UIColor::blueColor());
        rt::send(cameraContainer, &UIView::addSubview, memoPageView.get());
        if (memoLibrary.table) memoPageView->addSubview(memoLibrary.table);
        NSLog("sliding 1");
    }
    rt::send(cameraContainer, &UIView::addSubview, memoPageView.get());
    if (memoLibrary.table) memoPageView->addSubview(memoLibrary.table);
    NSLog("sliding 2");
}

// The list collapses: no row expanded, every row 40 high, grey and left-aligned.
void collapseList() {
    memoLibrary.expandedRow = -1;
    rt::send(memoLibrary.table, &UITableView::setRowHeight, kRowHeight);
    greyAllRows(true);
    rt::send(memoLibrary.table, &UITableView::beginUpdates);
    rt::send(memoLibrary.table, &UITableView::endUpdates);
}

} // namespace

bool SBCameraGrabberView_pointInside(id self, SEL _cmd, CGPoint point, id event) {
    auto previous = [&] {
        return previous_SBCameraGrabberView_pointInside(self, _cmd, point, event);
    };
    // While the page is open the hit flag is left alone, because the menu button still needs it to
    // recognise a memo page.
    if (memoPageOpen || companionEnabled()) return previous();
    // A touch above the band also keeps the flag as it was; one below or beside the band clears
    // it.
    if (point.y < kMemoGrabberTop) return previous();
    if (point.y > kMemoGrabberBottom || point.x < kMemoGrabberLeft || point.x > kMemoGrabberRight) {
        memoGrabberHit = false;
        return previous();
    }
    NSLog("OndalineGrabber");
    memoGrabberHit = true;
    // Claims the touch for the grabber whatever the host's own test would say, so the host begins
    // its camera slide.
    return true;
}

CGRect SBLockScreenHintManager_cameraGrabberZone(id self, SEL _cmd) {
    if (companionEnabled()) {
        setTapGestureEnabled(self, true);
        return previous_SBLockScreenHintManager_cameraGrabberZone(self, _cmd);
    }
    // Before the page opens, the slide zone is a square in the bottom left corner of the screen.
    if (memoGrabberHit && !memoPageOpen)
        return CGRectMake(0, screen().size.height - kMemoSlideZoneSize, kMemoSlideZoneSize,
                          kMemoSlideZoneSize);
    // With the page open, an empty zone leaves no place for another slide to start, and the tap
    // recogniser is off until a later call takes one of the other paths that enable it.
    if (memoGrabberHit && memoPageOpen) {
        setTapGestureEnabled(self, false);
        return CGRectZero;
    }
    setTapGestureEnabled(self, true);
    return previous_SBLockScreenHintManager_cameraGrabberZone(self, _cmd);
}

bool SBLockScreenHintManager_isBounceEnabled(id self, SEL _cmd, id controller, CGPoint location) {
    if (!companionEnabled() && memoPageOpen) return false;
    return previous_SBLockScreenHintManager_isBounceEnabled(self, _cmd, controller, location);
}

bool SBLockScreenHintManager_shouldReceiveTouch(id self, SEL _cmd, id recognizer, id touch) {
    if (!companionEnabled()) {
        const CGRect s = screen();
        const CGRect middleThird =
            CGRectMake(0, s.size.height / 3, s.size.width, s.size.height / 3);
        const CGPoint at =
            rt::send(cast<UITouch>(touch), &UITouch::locationInView,
                     static_cast<const UIView*>(lockScreenViews.foregroundOverlay.get()));
        if (CGRectContainsPoint(middleThird, at)) return false;
    }
    return previous_SBLockScreenHintManager_shouldReceiveTouch(self, _cmd, recognizer, touch);
}

void SBLockScreenBounceAnimator_handleTapGesture(id self, SEL _cmd, id recognizer) {
    if (!companionEnabled() && (memoSession.reminderPanelOpen || memoPageOpen)) {
        NSLog("Stop tap bounce");
        return;
    }
    previous_SBLockScreenBounceAnimator_handleTapGesture(self, _cmd, recognizer);
}

void SBLockScreenCameraController_activateCamera(id self, SEL _cmd) {
    if (companionEnabled()) {
        previous_SBLockScreenCameraController_activateCamera(self, _cmd);
        memoPageOpen = false;
    } else if (memoGrabberHit) {
        memoPageOpen = true; // the camera itself is never started
    } else {
        previous_SBLockScreenCameraController_activateCamera(self, _cmd);
        memoPageOpen = false;
        // The flag was false on entry, so this matters only if it was set during the host's call.
        if (memoGrabberHit) memoPageOpen = true;
    }
}

void SBLockScreenCameraController_didActivate(id self, SEL _cmd) {
    // On a memo slide the camera was never started, so the host is not told that it became active.
    if (companionEnabled() || !memoGrabberHit)
        previous_SBLockScreenCameraController_didActivate(self, _cmd);
}

void SBLockScreenCameraController_prepareForSlideUp(id self, SEL _cmd) {
    // The host prepares first, so the memo page goes in above whatever is already in the
    // container.
    previous_SBLockScreenCameraController_prepareForSlideUp(self, _cmd);
    if (companionEnabled()) return;
    showMemoPage(self);
}

bool SBLockScreenCameraController_handleMenuButtonTap(id self, SEL _cmd) {
    if (!companionEnabled() && memoGrabberHit) {
        msgSend(self, "_removeCameraPreviewViews");
        listPlayer = nullptr; // stops list playback
        Ref<NSError> error;   // not looked at
        rt::send(heldAudioSession(), &AVAudioSession::setActive, false, &error);
        collapseList();
    }
    return previous_SBLockScreenCameraController_handleMenuButtonTap(self, _cmd);
}

void SBLockScreenCameraController_removeCameraPreviewViews(id self, SEL _cmd) {
    previous_SBLockScreenCameraController_removeCameraPreviewViews(self, _cmd);
    // Ends the open state for camera and memo page alike; `memoGrabberHit` stays until a later
    // touch test changes it.
    memoPageOpen = false;
}

} // namespace ondaline
