// Tells the user that something they asked for was not done, and why, as the phone's apps do:
// an alert with a title saying what could not be done ("Cannot Rename", "Cannot Set Reminder"),
// a message with the reason and what stays as it was, and one "OK".
#pragma once

#include "platform/foundation/Foundation.h"
#include "platform/ui/UIKit.h"

#include <string>

namespace ondaline {

// The failure alert shown last.
extern Ref<UIAlertView> failureAlert;

// Shows a new failure alert (one log line with its title and message).
void showFailureAlert(const std::string& title, const std::string& message);

// A memo was deleted but its reminder and auto-play entries could not be written out of their
// lists: says so (they stay out of the lists in memory; the next write that succeeds drops them).
void reportEntriesKept(const NSString* memo, const NSError* error);

} // namespace ondaline
