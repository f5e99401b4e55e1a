// SBBacklightController: the backlight's fades and the lock screen's idle countdown, kept in the
// springboard's Backlight (Backlight.h). The two timer callbacks are the controller's private
// methods, so every step goes through the runtime.
#include "device/springboard/HostMethods.h"
#include "device/springboard/Springboard.h"

namespace springboard {

namespace {

void animateBacklightToFactor(id self, SEL, float factor, double duration, int,
                              NSBlock* completion) {
    if (Springboard* board = Springboard::current())
        board->mutableBacklight().fade(self, factor, duration, completion);
}

void resetLockScreenIdleTimer(id, SEL) {
    if (Springboard* board = Springboard::current()) board->restartIdleCountdown();
}

void backlightFadeFinished(id, SEL, id timer) {
    if (Springboard* board = Springboard::current())
        board->mutableBacklight().fadeFinished(cast<NSTimer>(timer));
}

void lockScreenIdleTimerFired(id, SEL, id timer) {
    Springboard* board = Springboard::current();
    if (board && board->mutableBacklight().idleTimerFired(cast<NSTimer>(timer)))
        board->idleTimeout();
}

} // namespace

void addBacklightControllerMethods(Class cls) {
    addHostMethod(cls, "animateBacklightToFactor:duration:source:completion:",
                  rt::imp(animateBacklightToFactor), "v@:fdi@?");
    addHostMethod(cls, "resetLockScreenIdleTimer", rt::imp(resetLockScreenIdleTimer), "v@:");
    addHostMethod(cls, "_backlightFadeFinished:", rt::imp(backlightFadeFinished), "v@:@");
    addHostMethod(cls, "_lockScreenIdleTimerFired:", rt::imp(lockScreenIdleTimerFired), "v@:@");
}

} // namespace springboard
