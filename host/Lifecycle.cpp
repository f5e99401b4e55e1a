#include "host/Lifecycle.h"

#include "memos/HoldToRecord.h"
#include "memos/MemoRecorder.h"
#include "memos/StateFlags.h"
#include "meter/Elements.h"
#include "meter/MeterState.h"
#include "settings/Preferences.h"
#include "settings/TintColor.h"

namespace ondaline {

Ref<NSTimer> delayBacklight;

void (*previous_handleDisplayTurnedOn)(id, SEL) = nullptr;
void (*previous_handleDisplayTurnedOff)(id, SEL) = nullptr;
void (*previous_finishUIUnlockFromSource)(id, SEL, int) = nullptr;
void (*previous_viewDidDisappear)(id, SEL, bool) = nullptr;
void (*previous_animateBacklight)(id, SEL, float, double, int, NSBlock*) = nullptr;

namespace {
// The reminder picker's "Set" button is on the controller's view while the picker is up.
bool viewShowsSetButton(id controller) {
    Ref<UIView> view = msgSend<Ref<UIView>>(controller, "view");
    if (!view) return false;
    bool found = false;
    for (const Ref<UIView>& sub : view->subviews()) {
        auto* button = cast<UIButton>(sub.get());
        if (button && button->titleLabel() && button->titleLabel()->text() == "Set") found = true;
    }
    return found;
}
} // namespace

void SBLockScreenViewController_handleDisplayTurnedOn(id self, SEL _cmd) {
    previous_handleDisplayTurnedOn(self, _cmd);
    loadPreferences();
    if (viewShowsSetButton(self)) showingPicker = true;
    if (!initialized && !showingPicker) {
        initialized = true;
        createMeteringRecorder();
    }
    if (!showingPicker && !meteringRecorder.isRecording()) startMetering(self);
}

void SBLockScreenViewController_handleDisplayTurnedOff(id self, SEL _cmd) {
    previous_handleDisplayTurnedOff(self, _cmd);
    initialized = false;
    rebooted = true;
    if (meteringRecorder.isRecording()) {
        meteringRecorder.stopIfRecording();
        NSLog("RECORDER STOPPED:displayOff");
    }
    if (memoRecorder.isRecording()) {
        memoRecorder.stopIfRecording();
        NSLog("RECORDER2 STOPPED:displayOff");
    }
    // A memo was in progress: the elements still show the recording colours; put all thirteen
    // back. The memo's recording stays in the scratch file for the next memo to keep.
    if (memoInProgress) {
        memoInProgress = false;
        const float visibility = prefFloat("visibility");
        for (auto& element : elementViews) {
            rt::send(element, &UIView::setBackgroundColor, tintColor.get());
            rt::send(element, &UIView::setAlpha, static_cast<double>(visibility));
        }
    }
}

void SBLockScreenViewController_finishUIUnlockFromSource(id self, SEL _cmd, int source) {
    previous_finishUIUnlockFromSource(self, _cmd, source);
    meteringRecorder.stopIfRecording();
}

void SBLockScreenViewController_viewDidDisappear(id self, SEL _cmd, bool animated) {
    previous_viewDidDisappear(self, _cmd, animated);
    inTimerPicker = false;
    rebooted = true;
    startingRecording = false;
    memoInProgress = false;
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
