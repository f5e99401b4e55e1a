#include "memos/HoldToRecord.h"

#include "memos/MemoLibrary.h"
#include "memos/MemoNaming.h"
#include "memos/MemoPage.h"
#include "memos/MemoRecorder.h"
#include "memos/MemoSession.h"
#include "memos/MemoStore.h"
#include "memos/SavePrompt.h"
#include "memos/ScratchMemo.h"
#include "meter/Companion.h"
#include "meter/Elements.h"
#include "meter/MeterState.h"
#include "settings/FormFlags.h"
#include "settings/Preferences.h"
#include "settings/TintColor.h"

namespace ondaline {

MemoSession memoSession;

namespace {

// Each flagged form's element views, in the creation order, get the colour and then the alpha.
void colourFlaggedElements(UIColor* colour, double alpha) {
    for (Form form : kCreationOrder) {
        if (!formFlag(form)) continue;
        for (Ref<UIView>& element : elementsOf(form)) {
            rt::send(element, &UIView::setBackgroundColor, colour);
            rt::send(element, &UIView::setAlpha, alpha);
        }
    }
}

void startMemo(id lockScreenView) {
    NSLog("Gesture Started");
    memoSession.pressUnanswered = true;
    // A memo that records, or waits for its prompt, is not recorded over.
    if (memoRecording() || savePromptShown()) return;
    meteringRecorder.stopIfRecording();
    memoRecorder.stopIfRecording();
    memoSession.memoStarted = false;
    // The folder may have been removed since the store was prepared; a memo needs it.
    (void)NSFileManager::defaultManager()->createDirectoryAtPath(kRecordingsFolder, true,
                                                                 storePermissions(), nullptr);
    if (!keepInterruptedMemo()) return;

    // The elements turn red only once the memo really records: a recorder that cannot be made
    // (a full or read-only disk) or does not start shows no recording look, and says why.
    Ref<NSError> error;
    memoRecorder.recorder = AVAudioRecorder::initWithURL(NSURL::fileURLWithPath(kScratchMemoPath),
                                                         recorderSettings(), &error);
    if (!memoRecorder.recorder) {
        NSLog("Could not start the memo: %@",
              make<NSString>(error ? error->localizedDescriptionText()
                                   : std::string("no recorder could be made")));
        return;
    }
    if (meteringRecorder.isRecording()) return;
    NSLog("Starting Memo...");
    // A tick left over from a memo stopped elsewhere goes, so ticks never pile up.
    memoRecorder.startTicking(lockScreenView, "checkPeak2");
    releaseAudioSession();
    memoSession.memoStarted = memoRecorder.isRecording();
    if (!memoSession.memoStarted) {
        rt::send(memoRecorder.tick, &NSTimer::invalidate);
        NSLog("Could not start the memo: the recorder did not start");
        return;
    }
    colourFlaggedElements(UIColor::redColor(), 1.0);
}

void endMemo(id lockScreenView) {
    memoSession.memoStarted = false;
    if (memoRecorder.isRecording()) {
        memoRecorder.stopIfRecording();
        // A memo the disk cut short is saved all the same (the file plays up to the cut), and
        // its prompt says so.
        const std::string cut = cutShortMessage(memoRecorder.recorder->recordingError());
        if (!cut.empty()) NSLog("Memo cut short: %@", make<NSString>(cut));
        memoRecorder.recorder = nullptr;
        presentSavePrompt(lockScreenView, cut);
    }
    meteringRecorder.stopIfRecording();
    memoRecorder.stopIfRecording();
    colourFlaggedElements(tintColor.get(), static_cast<double>(prefFloat("visibility")));
    startMetering(lockScreenView);
}

} // namespace

bool memoRecording() {
    return memoSession.memoStarted && memoRecorder.isRecording();
}

bool memoHoldsBacklight() {
    return memoSession.pressUnanswered &&
           (memoRecording() || savePromptShown() || memoSession.reminderPanelOpen);
}

void endMemoSessionAtDisplayOff() {
    // A memo was in progress: the elements still show the recording colours; put all thirteen
    // back. The memo's recording stays in the scratch file for the next memo to keep.
    if (!memoSession.memoStarted) return;
    memoSession.memoStarted = false;
    const float visibility = prefFloat("visibility");
    for (auto& element : elementViews) {
        rt::send(element, &UIView::setBackgroundColor, tintColor.get());
        rt::send(element, &UIView::setAlpha, static_cast<double>(visibility));
    }
}

void abandonMemoSession() {
    memoSession.reminderPanelOpen = false;
    memoSession.pressUnanswered = false;
    memoSession.memoStarted = false;
}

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
        !memoSession.reminderPanelOpen && CGRectContainsPoint(recordingZone(), touch))
        startMemo(self);

    // A press the platform cancels ends the memo like one the user ends, so the recording is
    // neither endless nor lost.
    const auto state = rt::send(gesture, &UIGestureRecognizer::state);
    if ((state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled) &&
        memoSession.pressUnanswered)
        endMemo(self);
}

} // namespace ondaline
