// The recording-time animation: while a memo records, the element views keep moving, driven by
// the memo recorder's level and measured against the elements' container
// (lockscreen/LockScreenViews.h) instead of the whole screen.
//
// `checkPeak2` is the visualizer's form tick (meter/Forms.h) on the memo recorder: every form runs
// in the tick's order with its level offset, reading the memo recorder into its own level (the
// visualizer's is not touched), against the container's width and height (zero without a
// container); the page offsets stay screen-based.
#pragma once

#include "platform/runtime/Runtime.h"

namespace ondaline {

// The tick, added to the lock-screen view and fired every 0.02 s by the memo recorder's timer.
void checkPeak2(id self, SEL _cmd);

} // namespace ondaline
