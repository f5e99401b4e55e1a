// The "circles" form: four round elements, one in each quarter around the centre of the page, whose
// inner corners sit m points from the centre lines and whose side is s = 5·m + c (c the size
// unit `circleSize`). As the level grows they move apart and swell; below m = -c/5 the side turns
// negative and each element flips to the other side of its corner point. Every run sets frames
// and corner radii afresh; nothing accumulates.
#pragma once

#include "meter/FormRun.h"

#include <cstddef>
#include <cstdint>

namespace ondaline {

// The frame of circle i (0 .. 3: lower right, upper left, lower left, upper right) for level m and
// size unit c, around the centre of the area W × H shifted right by x0. The side is formed in
// single precision, as the level is, then widened; the corner point uses the widened level.
CGRect circleFrame(std::size_t i, float m, std::int32_t c, CGSize area, double x0);

// The elements as built: four round elements at the centre, one growing into each quarter.
std::vector<ElementShape> circlesShapes(const FormBuild& build);
// Element i's frame in a placement, given its frame as built; none keeps that frame.
std::optional<CGRect> circlesPlacedFrame(Placement placement, std::size_t i, CGRect built,
                                         const FormBuild& build);

// Sets the corner radius of `elementViews[0]` .. `elementViews[3]` to (c + 5·m) / 2 (formed in
// single precision), then their frames.
void animateCircles(const FormRun& run);

} // namespace ondaline
