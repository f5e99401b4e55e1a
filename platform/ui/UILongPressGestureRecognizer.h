// A press held in place: a continuous gesture.
//
// It begins (state 1, action sent) once the touch has been held for minimumPressDuration without
// straying farther than allowableMovement points from where it went down; a one-shot timer on the
// main run loop measures the hold, so the virtual clock drives it. Straying farther, or lifting
// the finger, before that fails it (state 5, no action). Once it has begun, every move reports
// changed (2) and the lift reports ended (3) at the lift location. A press that needs more
// fingers than the one the simulated screen has fails at once.
#pragma once

#include "platform/ui/UIGestureRecognizer.h"

#include "platform/foundation/RunLoop.h"

class UILongPressGestureRecognizer : public UIGestureRecognizer {
    RT_DECLARE_CLASS(UILongPressGestureRecognizer)
public:
    UILongPressGestureRecognizer() = default;
    UILongPressGestureRecognizer(id target, SEL action) : UIGestureRecognizer(target, action) {}

    [[nodiscard]] std::uint64_t numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(std::uint64_t count) { touchesRequired_ = count; }
    [[nodiscard]] double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    [[nodiscard]] double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }

    // The hold timer's callback, "_minimumPressDurationElapsed:" ("v@:@") in the runtime.
    void minimumPressDurationElapsed();

protected:
    void touchesBegan(UITouch* touch, UIEvent* event) override;
    void touchesMoved(UITouch* touch, UIEvent* event) override;
    void touchesEnded(UITouch* touch, UIEvent* event) override;
    void touchesCancelled(UITouch* touch, UIEvent* event) override;
    void reset() override;

private:
    void stopTimer();

    std::uint64_t touchesRequired_ = 1;
    double allowableMovement_ = 10;
    double minimumPressDuration_ = 0.5;
    CGPoint start_;
    Ref<NSTimer> timer_;
};
