#include "meter/PageOffset.h"

#include "lockscreen/Companion.h"
#include "lockscreen/Containers.h"
#include "lockscreen/Elements.h"

namespace ondaline {

double pageOffsetX0() { return companionEnabled() && !onlyMusic ? screenWidth() : 0.0; }

} // namespace ondaline
