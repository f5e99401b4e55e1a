// The display, backlight and unlock lifecycle: the host's controller tells the add-on when the
// display turns on and off, when an unlock finishes and when its view disappears; the backlight
// replacement keeps the screen lit while a memo records. The controller's view load builds the
// memo page.
#pragma once

#include "platform/foundation/Foundation.h"

namespace ondaline {

// The host's lifecycle flags (the phone's names in brackets).
struct LifecycleFlags {
    // A display-on made the metering recorder and no display-off has come since [initialized].
    bool meteringRecorderMade = false;
    // The display went off, or the controller's view disappeared, at least once since the add-on
    // was loaded; never cleared [rebooted]. From then on the memo page's load starts nothing and a
    // window change stops both recorders.
    bool displayWentOffOnce = false;
};
extern LifecycleFlags lifecycleFlags;

// The controller's `-loadView`: the host's own, then the memo page (memos/MemoPage.h).
extern void (*previous_SBLockScreenViewController_loadView)(id, SEL);
void SBLockScreenViewController_loadView(id self, SEL _cmd);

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
