// The memo recorder and its 0.02 s recording-time tick. While a memo records, the visualizer
// follows this recorder's level instead of the metering recorder's.
#pragma once

#include "meter/LevelRecorder.h"

namespace ondaline {

// The scratch file of the memo being recorded; each memo overwrites it, the save prompt moves or
// deletes it.
inline constexpr const char* kScratchMemoPath =
    "/var/mobile/Library/Ondaline/timers/recordings/a.m4a";
// Its base name, which is therefore never a saved memo's name.
inline constexpr const char* kScratchMemoName = "a";

// The memo recorder with its tick, which sends `checkPeak2` to the lock-screen view while a memo
// records, and its level (the phone's `recorder2`, `peakChecker2` and `meter2`). A new recorder is
// made at each memo start; released when the press ends while it records.
extern LevelRecorder memoRecorder;

} // namespace ondaline
