/*
 * Derives the horizontal offset afresh on each call from the companion's state and a remembered
 * flag that starts off.
 */
#include "meter/PageOffset.h"

#include "meter/Companion.h"
#include "meter/Elements.h"

namespace ondaline {

namespace {
bool onMusicControls = false;
} // namespace

double pageOffsetX0() {
    return companionEnabled() && !onMusicControls ? screenWidth() : 0.0;
}

void setElementsOnMusicControls(bool on) {
    onMusicControls = on;
}
bool elementsOnMusicControls() {
    return onMusicControls;
}

} // namespace ondaline
