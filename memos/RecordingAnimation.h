// The recording-time animation: while a memo records, the element views keep moving, driven by
// the memo recorder's level and sized to the elements' host container `lwallpaper` instead of the
// whole screen.
//
// `checkPeak2` is the visualizer's tick with those two changes: every form runs in the tick's
// order with its level offset, reading `recorder2` into `meter2` (the visualizer's `meter` is not
// touched), and the forms that use the screen's size (blade, fullScreen, bars, circles) use the
// container's width Lw and height Lh instead; the page offsets stay screen-based.
#pragma once

#include "platform/runtime/Runtime.h"

namespace ondaline {

// The memo level value: average power of `recorder2` in dB plus the running form's offset.
extern float meter2;

// The tick, added to the lock-screen view and fired every 0.02 s by `peakChecker2`.
void checkPeak2(id self, SEL _cmd);

} // namespace ondaline
