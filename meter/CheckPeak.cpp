/*
 * Passes the metering timer's tick on to the shared form tick.
 */
#include "meter/CheckPeak.h"

#include "meter/Elements.h"
#include "meter/Forms.h"
#include "meter/MeterState.h"

namespace ondaline {

void checkPeak(id, SEL) {
    runFormTick(meteringRecorder, screenSize());
}

} // namespace ondaline
