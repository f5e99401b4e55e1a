// The "fullScreen" form: one element as wide as the screen whose top edge rises 11 points for
// every unit of level, like a liquid filling the page. At level 0 the top edge lies on the bottom
// of the screen; the element is twice the screen height tall so its bottom never shows. Every run
// sets the frame afresh; nothing accumulates.
#pragma once

namespace ondaline {

// Sets the frame of `object2` to (X0, H - 11·m, W, 2·H) for the current `meter`; 11·m is formed in
// single precision, as the level is, then widened.
void animateFullScreen();

} // namespace ondaline
