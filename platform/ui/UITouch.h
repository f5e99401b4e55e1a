// One finger on the screen, from touch-down to lift-off. The window makes it when the finger goes
// down and keeps it up to date; the touch keeps the view it began on (the hit view) for its whole
// life, wherever the finger moves. Locations are kept in window coordinates and converted on
// request.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/UIView.h"

#include <cstdint>

enum UITouchPhase : std::int64_t {
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

class UITouch : public NSObject {
    RT_DECLARE_CLASS(UITouch)
public:
    UITouch() = default;

    [[nodiscard]] UITouchPhase phase() const { return phase_; }
    // The view the touch began on; null when it began where no view takes touches.
    [[nodiscard]] UIView* view() const { return view_.get(); }
    [[nodiscard]] UIWindow* window() const;
    // In `view`'s coordinates; null gives window coordinates.
    [[nodiscard]] CGPoint locationInView(const UIView* view) const;
    [[nodiscard]] CGPoint previousLocationInView(const UIView* view) const;
    // Run-loop clock time of the latest change.
    [[nodiscard]] double timestamp() const { return timestamp_; }
    [[nodiscard]] std::uint64_t tapCount() const { return 1; }

    // For the window's touch delivery.
    void begin(UIWindow* window, UIView* view, CGPoint locationInWindow, double time);
    void update(UITouchPhase phase, CGPoint locationInWindow, double time);

private:
    [[nodiscard]] CGPoint fromWindow(CGPoint p, const UIView* view) const;

    Ref<UIView> view_;
    Weak<NSObject> window_;
    CGPoint location_, previous_;
    UITouchPhase phase_ = UITouchPhaseBegan;
    double timestamp_ = 0;
};
