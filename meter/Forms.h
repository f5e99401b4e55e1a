// The form table: each form's animation as a function of the level, the reference area and the
// page offset, and the tick that runs the flagged forms in their tick order.
//
// Two ticks run the same table: the visualizer's `checkPeak` (meter/CheckPeak.h) with the
// metering recorder's level against the screen, and the recording-time `checkPeak2`
// (memos/RecordingAnimation.h) with the memo recorder's level against the element container.
#pragma once

#include "meter/LevelRecorder.h"
#include "platform/ui/Geometry.h"
#include "settings/FormList.h"

namespace ondaline {

// What one run of a form sees.
struct FormRun {
    float level;       // m: average power in dB plus the form's offset
    CGSize area;       // the reference area W × H the form spreads over
    double pageOffset; // X0 (meter/PageOffset.h): the left edge of the elements' page
};

// Runs the animation of `form` on its element views.
void animateForm(Form form, const FormRun& run);

// One tick on `source` against `area`: settings load, one meter refresh, form-flag update,
// level = P + 42, then each flagged form in the tick order with its level (re-reading P, without
// another refresh; a form without an offset keeps the level the previous one left).
void runFormTick(LevelRecorder& source, CGSize area);

} // namespace ondaline
