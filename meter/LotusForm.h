// The "lotus" form: four rounded petals that turn together and grow with the level, each pushed
// out in one of the four directions of their common turned frame, around a fifth element in the
// middle that only grows. Every run rebuilds each transform from scratch; nothing accumulates.
#pragma once

#include "meter/FormRun.h"

#include <cstddef>

namespace ondaline {

// The elements as built: two lying petals, two upright ones and a round heart, centred on the
// screen.
std::vector<ElementShape> lotusShapes(const FormBuild& build);
// Element i's frame in a placement, given its frame as built; none keeps that frame.
std::optional<CGRect> lotusPlacedFrame(Placement placement, std::size_t i, CGRect built,
                                       const FormBuild& build);

// For the level m: `elementViews[0]` .. `elementViews[3]` turned by m/8 and enlarged m/4 times,
// pushed by m/4 right, left, up and down in the turned frame; then `elementViews[4]` enlarged m/9
// times about its centre. The quotients of m are formed in single precision, then widened.
void animateLotus(const FormRun& run);

} // namespace ondaline
