#include "memos/HoldToRecord.h"

#include "host/StateFlags.h"
#include "lockscreen/Companion.h"
#include "lockscreen/Elements.h"
#include "memos/MemoRecorder.h"
#include "memos/SavePrompt.h"
#include "meter/MeterState.h"
#include "settings/FormFlags.h"
#include "settings/Preferences.h"
#include "settings/TintColor.h"

namespace ondaline {

namespace {

inline constexpr double kMemoTickInterval = 0.02;

// Each flagged form's element views, in the order fullScreen, bars, circles, shifter, lotus,
// blade, revolver, tdA, get the colour and then the alpha.
void colourFlaggedElements(UIColor* colour, double alpha) {
    for (Form form : formsInCreationOrder()) {
        if (!isFlagged(form)) continue;
        for (Ref<UIView>* element : elementsOf(form)) {
            rt::send(*element, &UIView::setBackgroundColor, colour);
            rt::send(*element, &UIView::setAlpha, alpha);
        }
    }
}

void startMemo(id lockScreenView) {
    NSLog("Gesture Started");
    startingRecording = true;
    // Fully opaque elements already show the recording colours: a memo is in progress.
    if (rt::send(object2, &UIView::alpha) == 1.0) return;
    stopIfRecording(recorder, peakChecker);
    stopIfRecording(recorder2, peakChecker2);
    colourFlaggedElements(UIColor::redColor(), 1.0);

    Ref<NSError> error; // not looked at
    recorder2 = AVAudioRecorder::initWithURL(NSURL::fileURLWithPath(kScratchMemoPath),
                                             recorderSettings(), &error);
    if (rt::send(recorder, &AVAudioRecorder::isRecording)) return;
    NSLog("Starting Memo...");
    rt::send(recorder2, &AVAudioRecorder::prepareToRecord);
    rt::send(recorder2, &AVAudioRecorder::setMeteringEnabled, true);
    rt::send(recorder2, &AVAudioRecorder::record);
    // A tick left over from a memo stopped elsewhere goes, so ticks never pile up.
    rt::send(peakChecker2, &NSTimer::invalidate);
    peakChecker2 = NSTimer::scheduledTimerWithTimeInterval(kMemoTickInterval, lockScreenView,
                                                           rt::sel("checkPeak2"), nullptr, true);
    audioSession.reset();
}

void endMemo(id lockScreenView) {
    if (rt::send(recorder2, &AVAudioRecorder::isRecording)) {
        peakChecker2->invalidate();
        recorder2->stop();
        recorder2 = nullptr;
        presentSavePrompt(lockScreenView);
    }
    stopIfRecording(recorder, peakChecker);
    stopIfRecording(recorder2, peakChecker2);
    colourFlaggedElements(tintColor.get(), static_cast<double>(prefFloat("visibility")));
    startMetering(lockScreenView);
}

} // namespace

CGRect recordingZone() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const double W = screen.size.width, H = screen.size.height;
    const double offset =
        companionEnabled() ? static_cast<double>(static_cast<std::int64_t>(W)) : 0.0;
    return CGRectMake(offset, H / 3, offset + W, H / 3);
}

void SBLockScreenView_handleLongPressGestureVisualizer(id self, SEL, id recognizer) {
    loadPreferences();
    updateFormFlags();
    auto* gesture = cast<UIGestureRecognizer>(recognizer);
    const CGPoint touch =
        gesture ? gesture->locationOfTouch(0, gesture->view()) : CGPointMake(0, 0);

    if (rt::send(gesture, &UIGestureRecognizer::state) == UIGestureRecognizerStateBegan &&
        !inTimerPicker && CGRectContainsPoint(recordingZone(), touch))
        startMemo(self);

    // A press the platform cancels ends the memo like one the user ends, so the recording is
    // neither endless nor lost.
    const auto state = rt::send(gesture, &UIGestureRecognizer::state);
    if ((state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled) &&
        startingRecording)
        endMemo(self);
}

} // namespace ondaline
