// The animation tick `checkPeak`, added to four host classes with the same behaviour, so that
// whichever object starts metering can be the timer's target. The tick uses nothing of the object
// it runs on.
#pragma once

#include "platform/runtime/Runtime.h"

namespace ondaline {

// In order: settings load, one meter refresh, form-flag update, `meter` = P + 42, then each
// flagged form in the tick order with its level (re-reading P, without another refresh).
void checkPeak(id self, SEL _cmd);

} // namespace ondaline
