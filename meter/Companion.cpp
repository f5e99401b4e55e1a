/*
 * Asks the companion class, looked up by name at each call, about its lock screen.
 */
#include "meter/Companion.h"

namespace ondaline {

bool companionEnabled() {
    return msgSend<bool>(objc_getClass("CVResources"), "lockScreenEnabled");
}

} // namespace ondaline
