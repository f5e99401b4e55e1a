/*
 * Suspends metering around notification and page events and starts it again afterwards. Every hook
 * runs the previous implementation first, then acts on the recorders' state. Both pause paths end
 * in `pauseAndResumeLater`, whose one-shot timer calls `resumePeak` on the object that was hooked,
 * so that object's class must answer the message. `pausedForNotification` links the two: the cell
 * layout sets it and the now-playing registration consumes it.
 */
#include "host/MeteringHooks.h"

#include "memos/MemoRecorder.h"
#include "meter/MeterState.h"

namespace ondaline {

void (*previous_SBLockScreenNotificationCell_layoutSubviews)(id, SEL) = nullptr;
void (*previous_MPUNowPlayingController_registerForNotifications)(id, SEL) = nullptr;
void (*previous_SBLockScreenView_setCurrentPage)(id, SEL, std::int64_t) = nullptr;

namespace {
// Stop the recorder, then its timer; restart through `resumePeak` on `target` 0.2 s later.
void pauseAndResumeLater(id target) {
    rt::send(meteringRecorder.recorder, &AVAudioRecorder::stop);
    rt::send(meteringRecorder.tick, &NSTimer::invalidate);
    audioSession.reset();
    NSTimer::scheduledTimerWithTimeInterval(kNotificationPause, target, rt::sel("resumePeak"),
                                            nullptr, false);
}
} // namespace

void SBLockScreenNotificationCell_layoutSubviews(id self, SEL _cmd) {
    previous_SBLockScreenNotificationCell_layoutSubviews(self, _cmd);
    NSLog("presenting notification");
    // Set even when nothing is recording, so the flag alone does not prove that metering was
    // paused.
    pausedForNotification = true;
    if (meteringRecorder.isRecording()) pauseAndResumeLater(self);
}

void MPUNowPlayingController_registerForNotifications(id self, SEL _cmd) {
    previous_MPUNowPlayingController_registerForNotifications(self, _cmd);
    bool recording = meteringRecorder.isRecording();
    // With the recorder idle, as in the 0.2 s gap, the flag stays set for a later registration
    // that finds it running.
    if (pausedForNotification && recording) {
        pausedForNotification = false;
        pauseAndResumeLater(self);
    }
}

void resumePeak(id self, SEL) {
    // A page change or display-on may have restarted metering during the 0.2 s; the check avoids a
    // second start.
    if (!meteringRecorder.isRecording()) startMetering(self);
}

void SBLockScreenView_setCurrentPage(id self, SEL _cmd, std::int64_t page) {
    previous_SBLockScreenView_setCurrentPage(self, _cmd, page);
    lockScreenPage = static_cast<std::int32_t>(page);
    if (meteringRecorder.isRecording() && lockScreenPage == 0) {
        rt::send(meteringRecorder.tick, &NSTimer::invalidate);
        rt::send(meteringRecorder.recorder, &AVAudioRecorder::stop);
    }
    if (memoRecorder.isRecording() && lockScreenPage == 0) {
        rt::send(memoRecorder.tick, &NSTimer::invalidate);
        rt::send(memoRecorder.recorder, &AVAudioRecorder::stop);
    }
    // Page 1 restarts metering only; a memo stopped on page 0 is not resumed.
    if (lockScreenPage == 1 && !meteringRecorder.isRecording()) startMetering(self);
}

} // namespace ondaline
