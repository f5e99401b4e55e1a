// The screen's backlight and the lock screen's idle countdown, as the host's backlight controller
// keeps them.
//
// The factor is the brightness, 0 (dark) to 1. `set` changes it at once; `fade` sets a target and,
// after the fade's duration (an NSTimer on the run loop), makes the factor the target and runs
// the fade's completion block. While a fade runs, `factor()` moves linearly from where it started
// to the target on the run loop's clock, so a frame drawn mid-fade shows the dimming. A new fade,
// or `set`, replaces a fade in progress; the replaced fade's completion does not run.
//
// The idle countdown is a one-shot timer; restarting it replaces the previous one.
//
// Timers target the backlight controller (a host object) with the controller's private methods
// `_backlightFadeFinished:` and `_lockScreenIdleTimerFired:`, which call back into this object.
#pragma once

#include "platform/foundation/RunLoop.h"

namespace springboard {

class Backlight {
public:
    [[nodiscard]] double factor() const;
    [[nodiscard]] double target() const { return target_; }
    [[nodiscard]] bool isFading() const { return fadeTimer_ != nullptr; }

    void set(double factor);
    // A duration of 0 or less applies the target and runs the completion at once.
    void fade(id controller, double target, double duration, NSBlock* completion);
    // For `_backlightFadeFinished:`: ends the fade of that timer (a stale timer is ignored).
    void fadeFinished(NSTimer* timer);

    void restartIdleCountdown(id controller, double seconds);
    void stopIdleCountdown();
    [[nodiscard]] bool isIdleCountdownRunning() const {
        return idleTimer_ && idleTimer_->isValid();
    }
    // Clock time at which the countdown ends; 0 when it is not running.
    [[nodiscard]] double idleDeadline() const;
    // For `_lockScreenIdleTimerFired:`: true when it is the countdown's own timer.
    bool idleTimerFired(NSTimer* timer);

    // Stops both timers and forgets the completion; the factor stays.
    void cancelTimers();

private:
    void cancelFade();

    double factor_ = 0;
    double target_ = 0;
    double fadeFrom_ = 0, fadeStart_ = 0, fadeDuration_ = 0;
    Ref<NSTimer> fadeTimer_;
    Ref<NSBlock> fadeCompletion_;
    Ref<NSTimer> idleTimer_;
};

} // namespace springboard
