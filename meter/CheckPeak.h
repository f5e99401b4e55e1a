// The animation tick `checkPeak`, added to four host classes with the same behaviour, so that
// whichever object starts metering can be the timer's target. The tick uses nothing of the object
// it runs on.
#pragma once

#include "platform/runtime/Runtime.h"

namespace ondaline {

// The form tick (runFormTick) on the metering recorder, against the main screen's size.
void checkPeak(id self, SEL _cmd);

} // namespace ondaline
