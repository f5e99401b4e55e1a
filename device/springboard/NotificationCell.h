// A notification on the lock screen (SBLockScreenNotificationCell): a translucent rounded panel
// with the message in a label; `layoutSubviews` fits the label to the panel.
#pragma once

#include "platform/ui/UIKit.h"

#include <string>

namespace springboard {

Ref<UIView> makeNotificationCell(const std::string& text);
// The message label of a cell, or null.
UILabel* notificationCellLabel(UIView* cell);

} // namespace springboard
