// Installing the add-on into the host: the one entry point, run once by the module initialiser
// when the library is loaded. It replaces host methods (keeping each previous implementation for
// the replacement to call) and adds the methods that timers, tables, pickers, alerts and gesture
// recognisers call back. It reads no settings and starts nothing.
#pragma once

namespace ondaline {

// Runs the installation table from top to bottom. An absent host class installs nothing for its
// rows; the other rows still install.
void installOndaline();

} // namespace ondaline
