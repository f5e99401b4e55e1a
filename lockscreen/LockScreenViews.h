// The two host views the visualizer attaches to, found by instance-variable name on the host's
// lock-screen view. Only the layout pass (lockscreen/LayoutPass.h) writes them, at every pass; the
// memo layers above read them.
#pragma once

#include "platform/ui/UIKit.h"

namespace ondaline {

struct LockScreenViews {
    // The parent of the element views (the phone's `lwallpaper`): "_mediaControlsContainerView"
    // while the elements sit on the music controls (meter/PageOffset.h), else
    // "_foregroundLockView".
    Ref<UIView> elementContainer;
    // "_foregroundView" (`foregroundOverlay`): parent of the long-press recogniser, the marker and
    // the reminder controls.
    Ref<UIView> foregroundOverlay;
};

extern LockScreenViews lockScreenViews;

} // namespace ondaline
