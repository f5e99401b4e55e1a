// Putting a built form's elements into their parent: the host container
// `lockScreenViews.elementContainer`, or, when the companion's lock screen is active, its music
// container (music-only) or its paged main scroll view, with the frames those placements use.
#pragma once

#include "meter/Elements.h"

namespace ondaline {

void placeForm(Form form);

// The companion's views, looked up by class name and message each time; null when absent.
Ref<UIView> companionMusicContainer();
Ref<UIView> companionMainScrollView();

} // namespace ondaline
