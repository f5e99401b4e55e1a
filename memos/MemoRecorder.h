// The memo recorder and its 0.02 s recording-time tick. While a memo records, the visualizer
// follows this recorder's level instead of the metering recorder's.
#pragma once

#include "platform/audio/AVAudioRecorder.h"
#include "platform/foundation/Foundation.h"

namespace ondaline {

// The scratch file of the memo being recorded; each memo overwrites it, the save prompt moves or
// deletes it.
inline constexpr const char* kScratchMemoPath =
    "/var/mobile/Library/Ondaline/timers/recordings/a.m4a";
// Its base name, which is therefore never a saved memo's name.
inline constexpr const char* kScratchMemoName = "a";

// A new one is made at each memo start; released when the press ends while it records.
extern Ref<AVAudioRecorder> recorder2;
// The repeating 0.02 s timer that sends `checkPeak2` to the lock-screen view while a memo records.
extern Ref<NSTimer> peakChecker2;

} // namespace ondaline
