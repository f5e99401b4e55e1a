// The "fullScreen" form: one element as wide as the screen whose top edge rises 11 points for
// every unit of level, like a liquid filling the page. At level 0 the top edge lies on the bottom
// of the screen; the element is twice the screen height tall so its bottom never shows. Every run
// sets the frame afresh; nothing accumulates.
#pragma once

#include "meter/FormRun.h"

#include <cstddef>

namespace ondaline {

// The element's frame (x0, H - 11·m, W, 2·H) for an area W × H; 11·m is formed in single
// precision, as the level is, then widened.
CGRect fullScreenFrame(float m, CGSize area, double x0);

// The elements as built: one square element, at its level-0 frame.
std::vector<ElementShape> fullScreenShapes(const FormBuild& build);
// Element i's frame in a placement, given its frame as built; none keeps that frame.
std::optional<CGRect> fullScreenPlacedFrame(Placement placement, std::size_t i, CGRect built,
                                            const FormBuild& build);

// Sets the frame of `elementViews[0]` to fullScreenFrame of the run.
void animateFullScreen(const FormRun& run);

} // namespace ondaline
