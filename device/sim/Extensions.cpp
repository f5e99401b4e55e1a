#include "device/sim/Extensions.h"

#include "device/sim/Simulator.h"

namespace sim {

// Each family declares its installer here and adds one call below.
void installVideoCommands(Simulator& simulator); // Studio.h: video, caption, sheet
void installDemoCommands(Simulator& simulator);  // DemoMusic.h: mic-demo
void installMemoCommands(Simulator& simulator);  // MemoCommands.cpp: alerts, tables, share
void installFileCommands(Simulator& simulator);  // FileCommands.cpp: ls, get, put, rm
void installSettingsCommands(Simulator& simulator); // SettingsCommands.cpp: the Settings app
void installDiskCommands(Simulator& simulator);     // DiskCommands.cpp: the simulated disk
void installPackageCommands(Simulator& simulator);  // PackageCommands.cpp: remove, the database

void installExtensions(Simulator& simulator) {
    installVideoCommands(simulator);
    installDemoCommands(simulator);
    installMemoCommands(simulator);
    installFileCommands(simulator);
    installSettingsCommands(simulator);
    installDiskCommands(simulator);
    installPackageCommands(simulator);
}

} // namespace sim
