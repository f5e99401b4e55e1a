// The element colour: one of fourteen named colours chosen by the "tColor" setting, or the
// average colour of the wallpaper under the lock screen ("avgColor").
//
// `tintColor` changes only when a form is built; a value that matches no colour (including
// "avgColor" itself) leaves it as the previous resolution left it, or none.
#pragma once

#include "platform/runtime/Runtime.h"
#include "platform/ui/Geometry.h"

class UIColor;

namespace ondaline {

extern Ref<UIColor> tintColor;
// Whether the wallpaper average overrides the tint: the layout pass asks for it when it sees
// "tColor" = "avgColor" and withdraws the request at the end of a creation pass.
void setAverageColorRequested(bool requested);

// Compares "tColor" (as `preferences` holds it) with the colour table in order and replaces
// `tintColor` on a match. Returns `tintColor`.
UIColor* resolveTintColor();

// While the wallpaper average is requested, asks the lock-screen view for the wallpaper's average
// colour under `rect` (its `_averageWallpaperColorForFrame:`) and makes that the tint.
void applyAverageColorOverride(id lockScreenView, CGRect rect);

} // namespace ondaline
