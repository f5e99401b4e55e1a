// The lock screen's slide-up: a continuous gesture that follows a finger dragged upwards.
//
// It begins (state 1) once the finger has come up 10 points from where it went down and more up
// than sideways; a finger that strays 10 points in any other direction first fails it. Once begun,
// every move reports changed (2) and the lift reports ended (3); the platform cancelling the touch
// reports cancelled (4). `rise()` is how far the finger is above where it went down, in window
// points (0 when it is level or lower), which is how far the camera page has been pulled up.
#pragma once

#include "platform/ui/UIGestureRecognizer.h"

namespace springboard {

class SBSlideUpGestureRecognizer : public UIGestureRecognizer {
    RT_DECLARE_CLASS(SBSlideUpGestureRecognizer)
public:
    SBSlideUpGestureRecognizer() = default;
    SBSlideUpGestureRecognizer(id target, SEL action) : UIGestureRecognizer(target, action) {}

    static constexpr double kHysteresis = 10;

    [[nodiscard]] double rise() const;

protected:
    void touchesBegan(UITouch* touch, UIEvent* event) override;
    void touchesMoved(UITouch* touch, UIEvent* event) override;
    void touchesEnded(UITouch* touch, UIEvent* event) override;
    void reset() override { start_ = {}; }

private:
    CGPoint start_; // window coordinates
};

} // namespace springboard
