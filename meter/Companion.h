// The optional companion lock-screen package, reached only by class name and message: it may be
// absent, and an absent class answers every message with false or no view.
#pragma once

#include "platform/runtime/Runtime.h"

namespace ondaline {

// `lockScreenEnabled` of the class named "CVResources": true when the companion's lock screen is
// active; false when it is not, or the class does not exist.
bool companionEnabled();

} // namespace ondaline
