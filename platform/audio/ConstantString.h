// NSString constants that live as long as the process (settings keys, category names).
//
// They are `NSString* const` globals, initialised during static initialisation from this helper;
// the object is immortal, so no release can free it and static destruction never touches it.
// Like any dynamically initialised global, they are valid from main() on, not inside another
// file's static initialiser.
#pragma once

#include "platform/foundation/NSString.h"

namespace audio {

inline NSString* constantString(const char* text) {
    Ref<NSString> s = make<NSString>(text);
    rt::ObjectAccess::makeImmortal(s.get());
    return s.leak();
}

} // namespace audio
