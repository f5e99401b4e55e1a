// The host hooks that pause and resume metering: a notification cell being laid out, the
// now-playing controller registering for notifications after such a pause, and a change of the
// lock-screen page; and `resumePeak`, the restart 0.2 s after a pause.
#pragma once

#include "platform/runtime/Runtime.h"

namespace ondaline {

inline constexpr double kNotificationPause = 0.2;

extern void (*previous_SBLockScreenNotificationCell_layoutSubviews)(id, SEL);
extern void (*previous_MPUNowPlayingController_registerForNotifications)(id, SEL);
extern void (*previous_SBLockScreenView_setCurrentPage)(id, SEL, std::int64_t);

void SBLockScreenNotificationCell_layoutSubviews(id self, SEL _cmd);
void MPUNowPlayingController_registerForNotifications(id self, SEL _cmd);
void SBLockScreenView_setCurrentPage(id self, SEL _cmd, std::int64_t page);
void resumePeak(id self, SEL _cmd);

} // namespace ondaline
