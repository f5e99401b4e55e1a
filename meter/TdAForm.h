// The "tdA" form, the one that works in three dimensions: eight rounded elements tilted about the
// horizontal axis, pushed sideways, downward and in depth, and grown, all in proportion to the
// level, through the 3D transforms of the elements' layers (not the views' 2D transforms).
//
// Nothing sets a perspective: a layer is shown by the x and y of its transformed points, so the
// tilt squashes an element vertically and the depth push moves it up or down. The eight elements
// come in mirrored pairs (same divisor, opposite sideways and depth pushes) and spread into a fan
// that breathes with the sound. Every run rebuilds each layer transform from a rotation made from
// scratch; nothing accumulates.
#pragma once

#include "meter/FormRun.h"

#include <cstddef>

namespace ondaline {

// The elements as built: eight round elements of the size unit in two clusters of four around the
// centre.
std::vector<ElementShape> tdAShapes(const FormBuild& build);
// Element i's frame in a placement, given its frame as built; none keeps that frame.
std::optional<CGRect> tdAPlacedFrame(Placement placement, std::size_t i, CGRect built,
                                     const FormBuild& build);

// For the level m and each element with its divisor a and multiples cx, cz: the layer's
// transform becomes a rotation by -m/a about x, then translated by (cx·m, m, cz·m), then scaled by
// (m/11, m/11, 0), each step reading the layer's transform back. The quotients and multiples of m
// are formed in single precision, then widened.
void animateTdA(const FormRun& run);

} // namespace ondaline
