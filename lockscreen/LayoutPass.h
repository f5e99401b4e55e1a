// The lock-screen view's layout pass and window change, replacing the host's `layoutSubviews`
// and `didMoveToWindow` of SBLockScreenView.
//
// Every layout pass reloads the settings and refreshes the host view references; once per window
// (while `contentCreated2` is false) it builds the visualizer: the hold-to-record recogniser, the
// element views of the flagged forms and the marker `menuButton`. The window change tears the
// elements down and clears the form flags, so the next layout pass builds afresh.
#pragma once

#include "platform/ui/UIKit.h"

namespace ondaline {

extern bool contentCreated2;
extern Ref<UILongPressGestureRecognizer> longPressGesture;
extern Ref<UIView> menuButton;

extern void (*previous_SBLockScreenView_layoutSubviews)(id, SEL);
extern void (*previous_SBLockScreenView_didMoveToWindow)(id, SEL);

void SBLockScreenView_layoutSubviews(id self, SEL _cmd);
void SBLockScreenView_didMoveToWindow(id self, SEL _cmd);

} // namespace ondaline
