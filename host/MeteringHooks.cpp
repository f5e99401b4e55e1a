#include "host/MeteringHooks.h"

#include "memos/MemoRecorder.h"
#include "meter/MeterState.h"

namespace ondaline {

void (*previous_SBLockScreenNotificationCell_layoutSubviews)(id, SEL) = nullptr;
void (*previous_MPUNowPlayingController_registerForNotifications)(id, SEL) = nullptr;
void (*previous_SBLockScreenView_setCurrentPage)(id, SEL, std::int64_t) = nullptr;

namespace {
// Metering was paused because a notification cell was laid out.
bool pausedForNotification = false;
// The index of the lock-screen page the host last reported (0 the camera side, 1 the main page).
std::int32_t lockScreenPage = 0;

// Stops the metering recorder (the callers know it records) and its tick; restarts through
// `resumePeak` on `target` 0.2 s later.
void pauseAndResumeLater(id target) {
    meteringRecorder.stopIfRecording();
    releaseAudioSession();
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
    if (lockScreenPage == 0) {
        meteringRecorder.stopIfRecording();
        memoRecorder.stopIfRecording();
    }
    if (lockScreenPage == 1 && !meteringRecorder.isRecording()) startMetering(self);
}

} // namespace ondaline
