// The lock-screen view's layout pass, replacing the host's `layoutSubviews` of SBLockScreenView,
// and the teardown its window change runs (host/WindowChange.h).
//
// Every layout pass reloads the settings and refreshes the host view references; once per window
// (while `visualizerBuilt` is false) it builds the visualizer: the hold-to-record recogniser, the
// element views of the flagged forms and the marker `memoMarker`. The window change tears the
// elements down and clears the form flags, so the next layout pass builds afresh.
#pragma once

#include "platform/ui/UIKit.h"

namespace ondaline {

// The hold-to-record recogniser of the last creation pass; the reminder panel disables it.
extern Ref<UILongPressGestureRecognizer> longPressGesture;

extern void (*previous_SBLockScreenView_layoutSubviews)(id, SEL);

void SBLockScreenView_layoutSubviews(id self, SEL _cmd);
// Removes the element views from their parents, clears the form flags and `visualizerBuilt`, so
// that the next layout pass builds afresh.
void tearDownVisualizer();

} // namespace ondaline
