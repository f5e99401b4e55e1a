/*
 * Compares the finger's place with where it went down and moves the recognizer from possible to
 * began or failed, then through changed to ended.
 */
#include "device/springboard/SlideUpGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace springboard {

RT_DEFINE_CLASS(SBSlideUpGestureRecognizer, UIGestureRecognizer)

double SBSlideUpGestureRecognizer::rise() const {
    // Window y grows downwards, so a finger moving from 500 to 460 has risen 40.
    return std::max(0.0, start_.y - locationInWindow().y);
}

void SBSlideUpGestureRecognizer::touchesBegan(UITouch*, UIEvent*) {
    start_ = locationInWindow();
}

void SBSlideUpGestureRecognizer::touchesMoved(UITouch*, UIEvent*) {
    if (state() != UIGestureRecognizerStatePossible) {
        setState(UIGestureRecognizerStateChanged);
        return;
    }
    const CGPoint p = locationInWindow();
    // From (100, 500), a move to (104, 488) is 12 up and 4 sideways and begins; (112, 495) is only
    // 5 up but 13 away and fails.
    const double up = start_.y - p.y, sideways = std::fabs(p.x - start_.x);
    if (up >= kHysteresis && up >= sideways)
        setState(UIGestureRecognizerStateBegan);
    else if (std::hypot(p.x - start_.x, p.y - start_.y) > kHysteresis)
        setState(UIGestureRecognizerStateFailed);
}

void SBSlideUpGestureRecognizer::touchesEnded(UITouch*, UIEvent*) {
    // A lift before the gesture began, such as a tap, fails it.
    setState(state() == UIGestureRecognizerStatePossible ? UIGestureRecognizerStateFailed
                                                         : UIGestureRecognizerStateEnded);
}

} // namespace springboard
