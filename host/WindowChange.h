// The lock-screen view's window change, replacing the host's `didMoveToWindow` of
// SBLockScreenView: after the first display-off it stops both recorders, then the visualizer is
// torn down (the next layout pass builds afresh) and the host's own implementation runs.
#pragma once

#include "platform/runtime/Runtime.h"

namespace ondaline {

extern void (*previous_SBLockScreenView_didMoveToWindow)(id, SEL);

void SBLockScreenView_didMoveToWindow(id self, SEL _cmd);

} // namespace ondaline
