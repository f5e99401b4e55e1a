// A single tap: a discrete gesture. It recognises (state 3, action sent) when the finger lifts
// within 10 points of where it went down and within maximumTapDuration seconds (0.5 by default) of
// going down, by the run loop's clock; otherwise it fails (a move farther than 10 points fails it
// at once).
#pragma once

#include "platform/ui/UIGestureRecognizer.h"

class UITapGestureRecognizer : public UIGestureRecognizer {
    RT_DECLARE_CLASS(UITapGestureRecognizer)
public:
    UITapGestureRecognizer() = default;
    UITapGestureRecognizer(id target, SEL action) : UIGestureRecognizer(target, action) {}

    static constexpr double kAllowableMovement = 10;

    [[nodiscard]] double maximumTapDuration() const { return maximumDuration_; }
    void setMaximumTapDuration(double seconds) { maximumDuration_ = seconds; }

protected:
    void touchesBegan(UITouch* touch, UIEvent* event) override;
    void touchesMoved(UITouch* touch, UIEvent* event) override;
    void touchesEnded(UITouch* touch, UIEvent* event) override;

private:
    [[nodiscard]] bool strayed() const;

    double maximumDuration_ = 0.5;
    CGPoint start_;
    double startTime_ = 0;
};
