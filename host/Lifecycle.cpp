#include "host/Lifecycle.h"

#include "memos/HoldToRecord.h"
#include "memos/MemoPage.h"
#include "memos/MemoRecorder.h"
#include "memos/MemoSession.h"
#include "meter/MeterState.h"
#include "settings/Preferences.h"

namespace ondaline {

LifecycleFlags lifecycleFlags;

void (*previous_SBLockScreenViewController_loadView)(id, SEL) = nullptr;

void (*previous_handleDisplayTurnedOn)(id, SEL) = nullptr;
void (*previous_handleDisplayTurnedOff)(id, SEL) = nullptr;
void (*previous_finishUIUnlockFromSource)(id, SEL, int) = nullptr;
void (*previous_viewDidDisappear)(id, SEL, bool) = nullptr;
void (*previous_animateBacklight)(id, SEL, float, double, int, NSBlock*) = nullptr;

namespace {
// The most recent one-shot idle-timer reset scheduled instead of a fade to dark.
Ref<NSTimer> delayBacklight;
} // namespace

void SBLockScreenViewController_loadView(id self, SEL _cmd) {
    previous_SBLockScreenViewController_loadView(self, _cmd);
    loadMemoPage(self, !lifecycleFlags.displayWentOffOnce);
}

void SBLockScreenViewController_handleDisplayTurnedOn(id self, SEL _cmd) {
    previous_handleDisplayTurnedOn(self, _cmd);
    loadPreferences();
    noteSetButtonOn(self, false);
    if (!lifecycleFlags.meteringRecorderMade && !memoSession.setButtonSeen) {
        lifecycleFlags.meteringRecorderMade = true;
        createMeteringRecorder();
    }
    if (!memoSession.setButtonSeen && !meteringRecorder.isRecording()) startMetering(self);
}

void SBLockScreenViewController_handleDisplayTurnedOff(id self, SEL _cmd) {
    previous_handleDisplayTurnedOff(self, _cmd);
    lifecycleFlags.meteringRecorderMade = false;
    lifecycleFlags.displayWentOffOnce = true;
    if (meteringRecorder.isRecording()) {
        meteringRecorder.stopIfRecording();
        NSLog("RECORDER STOPPED:displayOff");
    }
    if (memoRecorder.isRecording()) {
        memoRecorder.stopIfRecording();
        NSLog("RECORDER2 STOPPED:displayOff");
    }
    endMemoSessionAtDisplayOff();
}

void SBLockScreenViewController_finishUIUnlockFromSource(id self, SEL _cmd, int source) {
    previous_finishUIUnlockFromSource(self, _cmd, source);
    meteringRecorder.stopIfRecording();
}

void SBLockScreenViewController_viewDidDisappear(id self, SEL _cmd, bool animated) {
    previous_viewDidDisappear(self, _cmd, animated);
    lifecycleFlags.displayWentOffOnce = true;
    abandonMemoSession();
    meteringRecorder.stopIfRecording();
    memoRecorder.stopIfRecording();
}

void SBBacklightController_animateBacklight(id self, SEL _cmd, float factor, double duration,
                                            int source, NSBlock* completion) {
    if (factor == 0.0f && memoHoldsBacklight()) {
        // A memo is in progress: refuse to go dark and restart the idle countdown a second later.
        // One that an interruption stopped holds nothing, so the lock screen dims as usual.
        delayBacklight = NSTimer::scheduledTimerWithTimeInterval(
            1.0, self, rt::sel("resetLockScreenIdleTimer"), nullptr, false);
        return;
    }
    rt::send(delayBacklight, &NSTimer::invalidate);
    previous_animateBacklight(self, _cmd, factor, duration, source, completion);
}

} // namespace ondaline
