/*
 * Records a finger's position, phase and time, and converts positions to a view's coordinates on
 * request; begin fixes the window and view, and update leaves both as they are.
 */
#include "platform/ui/UITouch.h"

#include "platform/ui/UIWindow.h"

RT_DEFINE_CLASS(UITouch, NSObject)

UIWindow* UITouch::window() const {
    return dynamic_cast<UIWindow*>(window_.get());
}

CGPoint UITouch::fromWindow(CGPoint p, const UIView* view) const {
    if (!view) return p;
    // If window() is null, the conversion starts from the view's own window instead.
    return view->convertPointFromView(p, window());
}

CGPoint UITouch::locationInView(const UIView* view) const {
    return fromWindow(location_, view);
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    return fromWindow(previous_, view);
}

void UITouch::begin(UIWindow* window, UIView* view, CGPoint locationInWindow, double time) {
    window_ = window;
    view_ = view;
    location_ = previous_ = locationInWindow;
    phase_ = UITouchPhaseBegan;
    timestamp_ = time;
}

void UITouch::update(UITouchPhase phase, CGPoint locationInWindow, double time) {
    // Must come before location_ is overwritten, or both positions would be equal.
    previous_ = location_;
    location_ = locationInWindow;
    phase_ = phase;
    timestamp_ = time;
}
