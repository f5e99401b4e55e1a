/*
 * Recognises a held press by racing a one-shot timer against movement and lifting. touchesBegan
 * notes the start point and starts the timer; if it fires while the state is still possible, the
 * gesture begins. Straying, lifting or cancelling first stops the timer and fails it.
 */
#include "platform/ui/UILongPressGestureRecognizer.h"

#include "platform/ui/NativeClass.h"

#include <cmath>

namespace {
void minimumPressDurationElapsed(id self, SEL, id /*timer*/) {
    static_cast<UILongPressGestureRecognizer*>(self)->minimumPressDurationElapsed();
}
void addMethods(Class cls) {
    ui::detail::addNativeMethod(
        cls, "_minimumPressDurationElapsed:", rt::imp(minimumPressDurationElapsed), "v@:@");
}
double distance(CGPoint a, CGPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

UI_DEFINE_CLASS_WITH_METHODS(UILongPressGestureRecognizer, UIGestureRecognizer, addMethods)

void UILongPressGestureRecognizer::touchesBegan(UITouch*, UIEvent*) {
    // Fails before a timer is started, so nothing is left to fire later.
    if (touchesRequired_ != 1) return setState(UIGestureRecognizerStateFailed);
    start_ = locationInWindow();
    stopTimer();
    timer_ = NSTimer::scheduledTimerWithTimeInterval(
        minimumPressDuration_, this, rt::sel("_minimumPressDurationElapsed:"), nullptr, false);
}

void UILongPressGestureRecognizer::minimumPressDurationElapsed() {
    // The one-shot timer has done its work, so its reference is dropped without invalidating it.
    timer_ = nullptr;
    if (state() == UIGestureRecognizerStatePossible && trackedTouch() && isEnabled())
        setState(UIGestureRecognizerStateBegan);
}

void UILongPressGestureRecognizer::touchesMoved(UITouch*, UIEvent*) {
    if (state() == UIGestureRecognizerStatePossible) {
        // The straight-line distance must exceed the limit: with the default 10, a move of (6, 8)
        // is exactly 10 and still allowed.
        if (distance(locationInWindow(), start_) > allowableMovement_) {
            stopTimer();
            setState(UIGestureRecognizerStateFailed);
        }
    } else {
        // The base class delivers no moves once the gesture is over, so the state here is began or
        // changed.
        setState(UIGestureRecognizerStateChanged);
    }
}

void UILongPressGestureRecognizer::touchesEnded(UITouch*, UIEvent*) {
    stopTimer();
    setState(state() == UIGestureRecognizerStatePossible ? UIGestureRecognizerStateFailed
                                                         : UIGestureRecognizerStateEnded);
}

void UILongPressGestureRecognizer::touchesCancelled(UITouch* touch, UIEvent* event) {
    stopTimer();
    UIGestureRecognizer::touchesCancelled(touch, event);
}

void UILongPressGestureRecognizer::reset() {
    stopTimer();
}

void UILongPressGestureRecognizer::stopTimer() {
    // Lift, cancel and reset each come through here, so having no timer is a normal case.
    if (Ref<NSTimer> t = std::move(timer_)) t->invalidate();
}
