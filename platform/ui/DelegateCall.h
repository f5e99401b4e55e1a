// Delegate and data-source calls by selector, with the phone's type encodings.
//
// The table, picker, alert and popover ask their delegates through the runtime, so that a
// run-time class of the host (methods added with class_addMethod) answers exactly as it would on
// the phone. Before a call the toolkit checks that the receiver has the method and that its
// encoding is the one the toolkit sends: a method with another encoding is reported once in the
// system log and never called (calling it would hand it the wrong arguments). An optional method
// that is missing is skipped in silence; a required one is reported once, as the phone's toolkit
// would fail on it.
#pragma once

#include "platform/runtime/Runtime.h"

namespace ui {

enum class Need { Optional, Required };

// Whether `receiver` can be sent `selector` with the encoding `types`.
bool canSend(id receiver, SEL selector, const char* types, Need need, const char* who);

} // namespace ui
