// The "bars" form: thirteen bars side by side across one page, standing on the horizontal middle
// line; odd bars grow upward (negative height) and even bars downward, each by its own multiple of
// the level. Every run sets every frame afresh; nothing accumulates.
#pragma once

#include "meter/Forms.h"

namespace ondaline {

// The height of bar k (0 .. 12) for screen height H and level m: the fixed term in double
// precision, the multiple of m in single precision, then widened.
double barHeight(int k, double H, float m);

// Sets the thirteen bar frames across the area W × H for the level, shifted right by the page
// offset X0.
void animateBars(const FormRun& run);

} // namespace ondaline
