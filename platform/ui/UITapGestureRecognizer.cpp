/*
 * Judges a tap against the start point and start time stored when the finger goes down.
 */
#include "platform/ui/UITapGestureRecognizer.h"

#include "platform/foundation/RunLoop.h"

#include <cmath>

RT_DEFINE_CLASS(UITapGestureRecognizer, UIGestureRecognizer)

bool UITapGestureRecognizer::strayed() const {
    const CGPoint p = locationInWindow();
    // Straight-line distance: an offset of (6, 8) is exactly 10 and still passes, while (8, 8) is
    // about 11.3 and counts as strayed.
    return std::hypot(p.x - start_.x, p.y - start_.y) > kAllowableMovement;
}

void UITapGestureRecognizer::touchesBegan(UITouch*, UIEvent*) {
    start_ = locationInWindow();
    startTime_ = NSRunLoop::mainRunLoop()->now();
}

void UITapGestureRecognizer::touchesMoved(UITouch*, UIEvent*) {
    if (strayed()) setState(UIGestureRecognizerStateFailed);
}

void UITapGestureRecognizer::touchesEnded(UITouch*, UIEvent*) {
    const bool quick = NSRunLoop::mainRunLoop()->now() - startTime_ <= maximumDuration_;
    setState(quick && !strayed() ? UIGestureRecognizerStateRecognized
                                 : UIGestureRecognizerStateFailed);
}
