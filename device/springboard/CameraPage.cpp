/*
 * Moves the lock screen's content up and down as a state machine. Gesture calls and timer ticks
 * both end in setLift, which stores the offset and places the views. animate() records start,
 * target and clock time; ticks come back through the timer target's method to animationFrame, and
 * finishAnimation changes the phase when the time is up. Each new phase is set before the message
 * that goes with it, because a replaced method may call back into the page.
 */
#include "device/springboard/CameraPage.h"

#include "device/springboard/LockScreenView.h"
#include "device/springboard/Springboard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace springboard {

namespace {

double now() {
    return NSRunLoop::mainRunLoop()->now();
}

NSObject* cameraController() {
    Springboard* board = Springboard::current();
    return board ? board->cameraController() : nullptr;
}

// The slide's animation timer targets the hint manager, whose slide-up it is.
NSObject* hintManager() {
    Springboard* board = Springboard::current();
    return board ? board->hintManager() : nullptr;
}

} // namespace

double CameraPage::screenHeight() const {
    return UIScreen::mainScreen()->bounds().size.height;
}

void CameraPage::setLift(double lift) {
    lift_ = lift;
    if (Springboard* board = Springboard::current())
        placeLockScreenContent(board->lockScreenView(), lift_);
}

// ---- The slide ----

void CameraPage::beginSlide(double rise) {
    if (!isDown()) return;
    stopAnimation(); // a bounce gives way to the finger
    phase_ = Phase::Tracking;
    msgSend(cameraController(), "prepareForSlideUpAnimation");
    trackSlide(rise);
}

void CameraPage::trackSlide(double rise) {
    // A finger below its starting point gives 0. Moves that arrive after close() has ended the
    // slide are ignored.
    if (phase_ == Phase::Tracking) setLift(std::clamp(rise, 0.0, screenHeight()));
}

void CameraPage::endSlide(double rise, bool cancelled) {
    if (phase_ != Phase::Tracking) return;
    trackSlide(rise);
    // On a screen 568 points high the limit is 142: a lift of 141 slides back, 142 opens.
    if (cancelled || lift_ < kOpenFraction * screenHeight()) {
        phase_ = Phase::Closing;
        animate(Animation::Slide, 0, kSlideSeconds, hintManager(), "_slideAnimationFrame:");
        return;
    }
    phase_ = Phase::Opening;
    msgSend(cameraController(), "activateCamera");
    if (phase_ == Phase::Opening) // unless activateCamera closed the page again
        animate(Animation::Slide, screenHeight(), kSlideSeconds, hintManager(),
                "_slideAnimationFrame:");
}

// ---- The bounce ----

void CameraPage::bounce(id animator) {
    if (isDown()) animate(Animation::Bounce, 0, kBounceSeconds, animator, "_bounceAnimationFrame:");
}

// ---- Closing ----

bool CameraPage::close() {
    // A bounce runs in phase Down, so it is not stopped here.
    if (isDown()) return false;
    stopAnimation();
    setLift(0);
    removePage();
    return true;
}

void CameraPage::removePage() {
    phase_ = Phase::Down; // first, so that a message sent from here finds the page down
    cameraRunning_ = false;
    active_ = false;
    NSObject* controller = cameraController();
    msgSend(controller, "_removeCameraPreviewViews");
    if (controller)
        rt::send(cast<UIView>(rt::ivarNamed(controller, "_cameraContainerView")),
                 &UIView::removeFromSuperview);
}

// Sets the fields directly and not through setLift, so no view is moved.
void CameraPage::reset() {
    stopAnimation();
    phase_ = Phase::Down;
    lift_ = 0;
    cameraRunning_ = false;
    active_ = false;
}

// ---- Animation ----

void CameraPage::animate(Animation kind, double to, double seconds, id target,
                         const char* selector) {
    // Must come before the fields are set, as it clears animation_; it also keeps a single timer
    // running.
    stopAnimation();
    animation_ = kind;
    from_ = lift_;
    to_ = to;
    start_ = now();
    duration_ = seconds;
    timer_ = NSTimer::scheduledTimerWithTimeInterval(kFrameInterval, target, rt::sel(selector),
                                                     nullptr, true);
}

void CameraPage::stopAnimation() {
    rt::send(timer_, &NSTimer::invalidate);
    timer_.reset();
    animation_ = Animation::None;
}

void CameraPage::animationFrame(NSTimer* timer) {
    if (!timer || timer != timer_.get()) return;
    // Progress comes from the clock, not from counting ticks, so late frames don't lengthen the
    // motion. From 100 to 568, halfway through gives a lift of 334.
    const double progress = (now() - start_) / duration_;
    if (progress >= 1) {
        // Copied because stopAnimation() resets animation_ to None.
        const Animation kind = animation_;
        stopAnimation();
        finishAnimation(kind);
        return;
    }
    // Half a sine wave: 0 at the start, 20 points at half time, 0 again at the end.
    if (animation_ == Animation::Bounce)
        setLift(kBounceHeight * std::sin(std::numbers::pi * progress));
    else
        setLift(from_ + (to_ - from_) * progress);
}

void CameraPage::finishAnimation(Animation kind) {
    if (kind == Animation::Bounce) {
        setLift(0);
    } else if (phase_ == Phase::Opening) {
        setLift(screenHeight());
        phase_ = Phase::Open;
        msgSend(cameraController(), "_didActivate");
    } else if (phase_ == Phase::Closing) {
        setLift(0);
        removePage();
    }
}

} // namespace springboard
