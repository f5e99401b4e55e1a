// The two host views the visualizer attaches to, found by instance-variable name on the host's
// lock-screen view and refreshed at every layout pass, and the music-only flag.
#pragma once

#include "platform/ui/UIKit.h"

namespace ondaline {

// The parent of the element views: "_mediaControlsContainerView" when `onlyMusic`, else
// "_foregroundLockView".
extern Ref<UIView> elementContainer;
// "_foregroundView": parent of the long-press recogniser, the marker and the reminder controls.
extern Ref<UIView> foregroundOverlay;
// The "onlyMusic" setting as the last layout pass with the visualizer on read it.
extern bool onlyMusic;

} // namespace ondaline
