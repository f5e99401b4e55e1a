// The "lotus" form: four rounded petals that turn together and grow with the level, each pushed
// out in one of the four directions of their common turned frame, around a fifth element in the
// middle that only grows. Every run rebuilds each transform from scratch; nothing accumulates.
#pragma once

#include "meter/Forms.h"

namespace ondaline {

// For the level m: `elementViews[0]` .. `elementViews[3]` turned by m/8 and enlarged m/4 times,
// pushed by m/4 right, left, up and down in the turned frame; then `elementViews[4]` enlarged m/9
// times about its centre. The quotients of m are formed in single precision, then widened.
void animateLotus(const FormRun& run);

} // namespace ondaline
