// The script commands that live in files of their own, installed into every simulator.
#pragma once

namespace sim {

class Simulator;

// Registers every extra command family (memos, settings, video) with `simulator`.
void installExtensions(Simulator& simulator);

} // namespace sim
