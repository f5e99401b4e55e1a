// The level meter's state: the metering recorder, its 0.02 s tick timer and the level value.
//
// Metering is on while `meteringRecorder` records and its tick (`checkPeak`) is scheduled. The
// recorder writes the microphone into a scratch file nobody reads; it exists for its level meter.
#pragma once

#include "meter/LevelRecorder.h"
#include "platform/audio/AVAudioSession.h"
#include "platform/foundation/Foundation.h"

namespace ondaline {

inline constexpr const char* kMeteringFilePath = "/var/mobile/Library/Ondaline/sound1.m4a";

// The metering recorder with its tick and its level (the phone's `recorder`, `peakChecker` and
// `meter`).
extern LevelRecorder meteringRecorder;
// The shared audio session, held from setUpAudioSession() until the next metering start or
// pause, or a memo's start, lets it go (null meanwhile).
AVAudioSession* heldAudioSession();
void releaseAudioSession();

// The recorder settings: 44.1 kHz, MPEG-4 AAC, channel count 0, lowest quality; built afresh.
Ref<NSMutableDictionary> recorderSettings();

// Replaces the metering recorder with a new recorder on the metering file (the old one is released
// without being stopped). The error is ignored: a failed creation leaves no recorder.
void createMeteringRecorder();

// Takes the shared session and sets its category from the "visualizer" setting: play-and-record
// mixing with others through the loudspeaker when on, solo ambient otherwise. Errors are ignored.
void setUpAudioSession();

// Starts the metering recorder with a repeating 0.02 s `checkPeak` tick on `target`
// (LevelRecorder::startTicking); then the audio session is let go.
void startMetering(id target);

} // namespace ondaline
