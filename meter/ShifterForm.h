// The "shifter" form: four rounded elements, centred on the page, that turn and grow with the
// level, two drifting right and two left, in opposite senses of rotation.
//
// The form moves its elements only through their 2D transforms, each rebuilt every run from a
// rotation, so the result depends on the level of that run alone. The "lotus" form shares the
// per-element step.
#pragma once

#include "meter/FormRun.h"

#include "platform/ui/UIKit.h"
#include <cstddef>

namespace ondaline {

// One element's transform for an angle, a scale and an offset, in three steps that each read the
// view's transform back: rotation made from scratch, then scaled, then translated. The result turns
// the view by `angle` about its centre, enlarges it `scale` times and moves the centre by the
// offset scaled and turned with it. A null view is left alone.
void turnGrowAndPush(const Ref<UIView>& view, double angle, double scale, double dx, double dy);

// The elements as built: four rounded upright elements, centred on the screen.
std::vector<ElementShape> shifterShapes(const FormBuild& build);
// Element i's frame in a placement, given its frame as built; none keeps that frame.
std::optional<CGRect> shifterPlacedFrame(Placement placement, std::size_t i, CGRect built,
                                         const FormBuild& build);

// For the level m: each of `elementViews[0]` .. `elementViews[3]` turned by ±m/8, enlarged m/4
// times and pushed ±m/4 sideways in its own turned frame (signs per element: (+, +), (-, +), (+,
// -), (-, -) for angle and push). The quotients of m are formed in single precision, then widened.
void animateShifter(const FormRun& run);

} // namespace ondaline
