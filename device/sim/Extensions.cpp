#include "device/sim/Extensions.h"

#include "device/sim/Simulator.h"

namespace sim {

// Each family declares its installer here and adds one call below.

void installExtensions(Simulator& simulator) {
    (void)simulator;
}

} // namespace sim
