// The memo recorder and its 0.02 s recording-time tick. While a memo records, the visualizer
// follows this recorder's level instead of the metering recorder's.
#pragma once

#include "platform/audio/AVAudioRecorder.h"
#include "platform/foundation/Foundation.h"

namespace ondaline {

extern Ref<AVAudioRecorder> recorder2;
extern Ref<NSTimer> peakChecker2;

} // namespace ondaline
