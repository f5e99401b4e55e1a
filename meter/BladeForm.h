// The "blade" form: four flat elements wander over the lock-screen page. Every run each element
// takes a small step in its own direction (`elementViews[0]` up, `elementViews[1]` down,
// `elementViews[2]` right, `elementViews[3]` left), measured in its own turned and accumulated
// frame, and at loud levels also turns; the steps pile up from run to run, so the paths curve and
// tumble.
//
// Unlike the other forms this one keeps state: the elements' 2D transforms carry the steps from
// run to run, and it reads back where each element is shown, its presented frame (the bounding box
// as last displayed, which changes only at a display commit). An element whose top-left corner has
// left the page is thrown back by replacing its whole transform with a plain shift toward the page,
// which discards every step and turn collected so far.
#pragma once

#include "meter/FormRun.h"

#include <cstddef>

namespace ondaline {

// The level band of m, 0 for m > 55 down to 6 for m <= 10; the limits 55, 50, 40, 30, 20 and 10
// are compared in single precision, each exclusive below and inclusive above.
std::size_t bladeBand(float m);

// The elements as built: four flat square elements from the centre, two upright and two lying.
std::vector<ElementShape> bladeShapes(const FormBuild& build);
// Element i's frame in a placement, given its frame as built; none keeps that frame.
std::optional<CGRect> bladePlacedFrame(Placement placement, std::size_t i, CGRect built,
                                       const FormBuild& build);

// One run, elements in the order `elementViews[0]` .. `elementViews[3]`. An element has left the
// page when its corner is at or left of the page's left edge (X0 cut to whole points), at or right
// of that edge plus the area's width, at or above 0, or at or below the area's height.
void animateBlade(const FormRun& run);

} // namespace ondaline
