#include "device/sim/Extensions.h"

#include "device/sim/Simulator.h"

namespace sim {

// Each family declares its installer here and adds one call below.
void installSettingsCommands(Simulator& simulator); // SettingsCommands.cpp: the Settings app

void installExtensions(Simulator& simulator) {
    installSettingsCommands(simulator);
}

} // namespace sim
