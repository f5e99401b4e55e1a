// The level meter's state: the metering recorder, its 0.02 s tick timer and the level value.
//
// Metering is on while `recorder` records and `peakChecker` is scheduled. The recorder writes the
// microphone into a scratch file nobody reads; it exists for its level meter.
#pragma once

#include "platform/audio/AVAudioRecorder.h"
#include "platform/audio/AVAudioSession.h"
#include "platform/foundation/Foundation.h"

namespace ondaline {

inline constexpr const char* kMeteringFilePath = "/var/mobile/Library/Ondaline/sound1.m4a";
inline constexpr double kTickInterval = 0.02;

extern Ref<AVAudioRecorder> recorder;
extern Ref<NSTimer> peakChecker;
// The level value of the current tick: the average power in dB plus the running form's offset.
extern float meter;
// Held while the session category is being set; cleared at every metering start and pause.
extern Ref<AVAudioSession> audioSession;
// Metering was paused because a notification cell was laid out.
extern bool stopForNoti;
// The lock-screen page index the host last reported.
extern std::int32_t homeScreen;

// The recorder settings: 44.1 kHz, MPEG-4 AAC, channel count 0, lowest quality; built afresh.
Ref<NSMutableDictionary> recorderSettings();

// Replaces `recorder` with a new recorder on the metering file (the old one is released without
// being stopped). The error is ignored: a failed creation leaves no recorder.
void createMeteringRecorder();

// Takes the shared session and sets its category from the "visualizer" setting: play-and-record
// mixing with others through the loudspeaker when on, solo ambient otherwise. Errors are ignored.
void setUpAudioSession();

// prepareToRecord, metering on, record; then a repeating 0.02 s `checkPeak` timer with `target`,
// stored in `peakChecker`; then `audioSession` is cleared. The previous `peakChecker` is
// invalidated first, so repeated starts never leave more than one tick running.
void startMetering(id target);

// Stopping a recorder: if it reports that it is recording, invalidate its timer, then stop it.
// A missing recorder counts as not recording.
void stopIfRecording(AVAudioRecorder* rec, NSTimer* timer);

} // namespace ondaline
