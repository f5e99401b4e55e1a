// The "circles" form: four round elements, one in each quarter around the centre of the page, whose
// inner corners sit m points from the centre lines and whose side is s = 5·m + c (c the size
// unit `circleSize`). As the level grows they move apart and swell; below m = -c/5 the side turns
// negative and each element flips to the other side of its corner point. Every run sets frames
// and corner radii afresh; nothing accumulates.
#pragma once

namespace ondaline {

// Sets the corner radius of `object2` .. `object5` to (c + 5·m) / 2, then their frames, for the
// current `meter`. The side and the radius are formed in single precision, as the level is, then
// widened; the corner points use the widened level.
void animateCircles();

} // namespace ondaline
