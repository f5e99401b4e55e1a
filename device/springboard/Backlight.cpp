/*
 * Computes a brightness that can fade over time, and keeps a separate one-shot idle timer. No step
 * runs during a fade: `factor` interpolates from the clock on demand, and the timer only settles
 * the end value. A held fade timer is what marks a fade as running.
 */
#include "device/springboard/Backlight.h"

#include <algorithm>

namespace springboard {

namespace {
double now() {
    return NSRunLoop::mainRunLoop()->now();
}
double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
} // namespace

double Backlight::factor() const {
    if (!isFading() || fadeDuration_ <= 0) return factor_;
    // Example: fading from 1 to 0 over 2 s, 0.5 s in, progress is 0.25 and the factor 0.75.
    // Clamping holds the target if the timer fires late.
    const double progress = clamp01((now() - fadeStart_) / fadeDuration_);
    return fadeFrom_ + (target_ - fadeFrom_) * progress;
}

void Backlight::set(double factor) {
    cancelFade();
    factor_ = target_ = clamp01(factor);
}

void Backlight::fade(id controller, double target, double duration, NSBlock* completion) {
    const double from = factor();
    cancelFade();
    target_ = clamp01(target);
    if (duration <= 0) {
        factor_ = target_;
        if (completion) Ref<NSBlock>(completion)->invoke();
        return;
    }
    factor_ = fadeFrom_ = from;
    fadeStart_ = now();
    fadeDuration_ = duration;
    fadeCompletion_ = completion;
    fadeTimer_ = NSTimer::scheduledTimerWithTimeInterval(
        duration, controller, rt::sel("_backlightFadeFinished:"), nullptr, false);
}

void Backlight::fadeFinished(NSTimer* timer) {
    if (!timer || timer != fadeTimer_.get()) return;
    // The block is moved out and the fade's state cleared before it runs, so a completion may
    // start a new fade without having it wiped here.
    Ref<NSBlock> completion = std::move(fadeCompletion_);
    fadeCompletion_.reset();
    fadeTimer_.reset();
    factor_ = target_;
    if (completion) completion->invoke();
}

void Backlight::cancelFade() {
    // Freeze the brightness reached so far; this must precede the timer's reset, after which
    // `factor` no longer interpolates.
    if (isFading()) factor_ = factor();
    rt::send(fadeTimer_, &NSTimer::invalidate);
    fadeTimer_.reset();
    fadeCompletion_.reset();
}

void Backlight::restartIdleCountdown(id controller, double seconds) {
    stopIdleCountdown();
    idleTimer_ = NSTimer::scheduledTimerWithTimeInterval(
        seconds, controller, rt::sel("_lockScreenIdleTimerFired:"), nullptr, false);
}

void Backlight::stopIdleCountdown() {
    rt::send(idleTimer_, &NSTimer::invalidate);
    idleTimer_.reset();
}

double Backlight::idleDeadline() const {
    return isIdleCountdownRunning() ? idleTimer_->fireDate() : 0;
}

bool Backlight::idleTimerFired(NSTimer* timer) {
    if (!timer || timer != idleTimer_.get()) return false;
    idleTimer_.reset();
    return true;
}

void Backlight::cancelTimers() {
    cancelFade();
    stopIdleCountdown();
}

} // namespace springboard
