// The "revolver" form: eight rounded elements of one size, each turned by its own multiple k·m of
// the level (k = 1, 1.5, .. 4.5 for `elementViews[0]` .. `elementViews[7]`) and pushed the same
// number of points along its turned downward axis, like the chambers of a cylinder. The one number
// θ = k·m is both the angle in radians and the distance in points. Every run rebuilds each
// transform from a rotation made from scratch; nothing accumulates.
#pragma once

#include "meter/FormRun.h"

#include <cstddef>

namespace ondaline {

// The elements as built: eight round elements of the size unit from the centre.
std::vector<ElementShape> revolverShapes(const FormBuild& build);
// Element i's frame in a placement, given its frame as built; none keeps that frame.
std::optional<CGRect> revolverPlacedFrame(Placement placement, std::size_t i, CGRect built,
                                          const FormBuild& build);

// First every element, `elementViews[7]` down to `elementViews[0]`, gets its rotation; then again
// from `elementViews[7]` down, each is translated by (0, k·m) in its turned frame. k·m is formed in
// single precision, then widened.
void animateRevolver(const FormRun& run);

} // namespace ondaline
