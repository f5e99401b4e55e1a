// A recorder kept for its level meter, with the repeating 0.02 s timer of its animation tick and
// the level that tick computes. The visualizer's metering and a memo's recording are one each
// (meter/MeterState.h, memos/MemoRecorder.h); the form tick (meter/Forms.h) runs on either.
#pragma once

#include "platform/audio/AVAudioRecorder.h"
#include "platform/foundation/Foundation.h"

namespace ondaline {

struct LevelRecorder {
    Ref<AVAudioRecorder> recorder;
    Ref<NSTimer> tick;
    // The level of the current tick: the average power in dB plus the running form's offset.
    float level = 0.0f;

    // A missing recorder counts as not recording.
    bool isRecording() const;
    // If it reports that it is recording: invalidate the tick, then stop the recorder.
    void stopIfRecording();
    // prepareToRecord, metering on, record; then a new repeating 0.02 s tick sending `tickSelector`
    // to `target`, after invalidating the previous one, so that repeated starts never leave more
    // than one tick running (even when no recorder could be made).
    void startTicking(id target, const char* tickSelector);
    // The average power of channel 0 in dB as of the last refresh; 0 without a recorder.
    float averagePower() const;
};

inline constexpr double kTickInterval = 0.02;

} // namespace ondaline
