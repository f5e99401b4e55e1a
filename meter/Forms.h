// The form table: each form as one unit (meter/<Form>Form.h) — the shapes of its element views,
// their frames in each placement and its animation as a function of the level, the reference area
// and the page offset — and what runs those functions: the build of a form's elements, their
// frames in a placement, and the tick that runs the flagged forms in their tick order.
//
// Two ticks run the same table: the visualizer's `checkPeak` (meter/CheckPeak.h) with the
// metering recorder's level against the screen, and the recording-time `checkPeak2`
// (memos/RecordingAnimation.h) with the memo recorder's level against the element container.
#pragma once

#include "meter/FormRun.h"
#include "meter/LevelRecorder.h"
#include "settings/FormList.h"

#include <cstddef>

namespace ondaline {

// One form's functions.
struct FormUnit {
    SizeUnitFrom sizeUnit;
    std::vector<ElementShape> (*shapes)(const FormBuild&);
    std::optional<CGRect> (*placedFrame)(Placement, std::size_t element, CGRect built,
                                         const FormBuild&);
    void (*animate)(const FormRun&);
};

const FormUnit& formUnit(Form form);

// Takes the size unit `circleSize` for building `form` from what its unit names: a fourteenth of
// `containerWidth` (the host container's width) or of the screen's width, cut to a whole number;
// a form that names neither keeps the previous value.
void takeSizeUnit(Form form, double containerWidth);
// Makes the form's element views from its shapes into `elementViews` (corner radii set, the
// centred ones moved to the screen's centre), at the metering recorder's current level; not yet
// coloured or attached to any parent.
void makeElements(Form form);
// Element i's frame in `placement` at the metering recorder's current level, given its built frame;
// none keeps that frame.
std::optional<CGRect> placedFrame(Form form, Placement placement, std::size_t i, CGRect built);

// Runs the animation of `form` on its element views.
void animateForm(Form form, const FormRun& run);

// One tick on `source` against `area`: settings load, one meter refresh, form-flag update,
// level = P + 42, then each flagged form in the tick order with its level (re-reading P, without
// another refresh; a form without an offset keeps the level the previous one left).
void runFormTick(LevelRecorder& source, CGSize area);

} // namespace ondaline
