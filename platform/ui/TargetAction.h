// Calls by selector from the toolkit to code it does not know: control and gesture actions, and
// delegate questions.
//
// The method is looked up on the receiver first. An action may take no argument ("v@:"), the
// sender ("v@:@") or the sender and the event ("v@:@@"), as on the phone. A receiver that lacks the
// method, or whose method takes other arguments, is reported once per class and selector in the
// system log and skipped, so that a host never dies of a missing callback.
#pragma once

#include "platform/runtime/Runtime.h"

#include <string>

namespace ui {

// Sends the action; false when it was skipped (no receiver, or no usable method).
bool sendAction(id target, SEL action, id sender, id event, const char* who);

// Asks a two-argument delegate question "B@:@@"; `answer` when the delegate is null or cannot be
// asked.
bool askDelegate(id delegate, SEL question, id first, id second, bool answer, const char* who);

// Writes `line` to the system log the first time it is asked for `receiver`'s class and `sel`.
void reportOnce(id receiver, SEL sel, const std::string& line);

} // namespace ui
