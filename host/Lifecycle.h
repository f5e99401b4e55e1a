// The display, backlight and unlock lifecycle: the host's controller tells the add-on when the
// display turns on and off, when an unlock finishes and when its view disappears; the backlight
// replacement keeps the screen lit while a memo records.
#pragma once

#include "platform/foundation/Foundation.h"

namespace ondaline {

// The most recent one-shot idle-timer reset scheduled instead of a fade to dark.
extern Ref<NSTimer> delayBacklight;

extern void (*previous_handleDisplayTurnedOn)(id, SEL);
extern void (*previous_handleDisplayTurnedOff)(id, SEL);
extern void (*previous_finishUIUnlockFromSource)(id, SEL, int);
extern void (*previous_viewDidDisappear)(id, SEL, bool);
extern void (*previous_animateBacklight)(id, SEL, float, double, int, NSBlock*);

void SBLockScreenViewController_handleDisplayTurnedOn(id self, SEL _cmd);
void SBLockScreenViewController_handleDisplayTurnedOff(id self, SEL _cmd);
void SBLockScreenViewController_finishUIUnlockFromSource(id self, SEL _cmd, int source);
void SBLockScreenViewController_viewDidDisappear(id self, SEL _cmd, bool animated);
void SBBacklightController_animateBacklight(id self, SEL _cmd, float factor, double duration,
                                            int source, NSBlock* completion);

} // namespace ondaline
