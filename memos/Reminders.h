// Reminders: the panel that "Yes With Reminder" puts over the lock screen (a grey band across
// the middle third holding the two-wheel picker, with "Delete", "Auto" and "Set" along its top),
// its three actions, and the 1.0 s reminder check that fires due reminders with an alert naming
// the memo and, when the memo's auto-play flag is on, plays it by itself.
//
// The picker's wheels are hours (0 to 23) and minutes (1 to 60); the reminder is due the picked
// hours and minutes plus one minute after "Set", at least 60 s and at most 86,400 s later.
#pragma once

#include "platform/foundation/Foundation.h"
#include "platform/ui/UIKit.h"

namespace ondaline {

// The delay in seconds for the picked rows: hours × 3600 + minutes row × 60 + 60, in 32-bit
// integers.
double reminderDelay(std::int64_t hoursRow, std::int64_t minutesRow);

// "Auto" in the panel's title style: bold 26 points, green when auto-play is on, else red.
Ref<UIAttributedText> autoTitle(bool on);

std::int64_t SBLockScreenViewController_numberOfComponents(id self, SEL _cmd, id picker);
std::int64_t SBLockScreenViewController_numberOfRowsInComponent(id self, SEL _cmd, id picker,
                                                                std::int64_t component);
Ref<NSObject> SBLockScreenViewController_titleForRow(id self, SEL _cmd, id picker, std::int64_t row,
                                                     std::int64_t component);
void SBLockScreenViewController_setTimerRecording(id self, SEL _cmd);
void SBLockScreenViewController_autoPlayTimerRecording(id self, SEL _cmd);
void SBLockScreenViewController_deleteTimerRecording(id self, SEL _cmd);
void SBLockScreenViewController_timerChecker(id self, SEL _cmd);

} // namespace ondaline
