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
    rt::send(recorder, &AVAudioRecorder::stop);
    rt::send(peakChecker, &NSTimer::invalidate);
    audioSession.reset();
    NSTimer::scheduledTimerWithTimeInterval(kNotificationPause, target, rt::sel("resumePeak"),
                                            nullptr, false);
}
} // namespace

void SBLockScreenNotificationCell_layoutSubviews(id self, SEL _cmd) {
    previous_SBLockScreenNotificationCell_layoutSubviews(self, _cmd);
    NSLog("presenting notification");
    stopForNoti = true;
    if (rt::send(recorder, &AVAudioRecorder::isRecording)) pauseAndResumeLater(self);
}

void MPUNowPlayingController_registerForNotifications(id self, SEL _cmd) {
    previous_MPUNowPlayingController_registerForNotifications(self, _cmd);
    bool recording = rt::send(recorder, &AVAudioRecorder::isRecording);
    if (stopForNoti && recording) {
        stopForNoti = false;
        pauseAndResumeLater(self);
    }
}

void resumePeak(id self, SEL) {
    if (!rt::send(recorder, &AVAudioRecorder::isRecording)) startMetering(self);
}

void SBLockScreenView_setCurrentPage(id self, SEL _cmd, std::int64_t page) {
    previous_SBLockScreenView_setCurrentPage(self, _cmd, page);
    homeScreen = static_cast<std::int32_t>(page);
    if (rt::send(recorder, &AVAudioRecorder::isRecording) && homeScreen == 0) {
        rt::send(peakChecker, &NSTimer::invalidate);
        rt::send(recorder, &AVAudioRecorder::stop);
    }
    if (rt::send(recorder2, &AVAudioRecorder::isRecording) && homeScreen == 0) {
        rt::send(peakChecker2, &NSTimer::invalidate);
        rt::send(recorder2, &AVAudioRecorder::stop);
    }
    if (homeScreen == 1 && !rt::send(recorder, &AVAudioRecorder::isRecording)) startMetering(self);
}

} // namespace ondaline
