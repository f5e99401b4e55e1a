// The "bars" form: thirteen bars side by side across one page, standing on the horizontal middle
// line; odd bars grow upward (negative height) and even bars downward, each by its own multiple of
// the level. Every run sets every frame afresh; nothing accumulates.
#pragma once

#include "meter/FormRun.h"

#include <cstddef>

namespace ondaline {

// The height of bar k (0 .. 12) for screen height H and level m: the fixed term in double
// precision, the multiple of m in single precision, then widened.
double barHeight(int k, double H, float m);

// The elements as built: thirteen square bars across the screen, standing on its middle line.
std::vector<ElementShape> barsShapes(const FormBuild& build);
// Element i's frame in a placement, given its frame as built; none keeps that frame.
std::optional<CGRect> barsPlacedFrame(Placement placement, std::size_t i, CGRect built,
                                      const FormBuild& build);

// Sets the thirteen bar frames across the area W × H for the level, shifted right by the page
// offset X0.
void animateBars(const FormRun& run);

} // namespace ondaline
