// The script commands that live in files of their own, installed into every simulator.
#pragma once

namespace sim {

class Simulator;

// Attaches the handlers of every other command family (memos, files, settings, video, disk,
// packages) to the simulator's command table.
void installExtensions(Simulator& simulator);

} // namespace sim
