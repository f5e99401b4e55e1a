/*
 * Works out the horizontal shift anew at each call, so a changed setting shows at the next tick.
 */
#include "meter/PageOffset.h"

#include "meter/Companion.h"
#include "meter/Containers.h"
#include "meter/Elements.h"

namespace ondaline {

double pageOffsetX0() { return companionEnabled() && !onlyMusic ? screenWidth() : 0.0; }

} // namespace ondaline
