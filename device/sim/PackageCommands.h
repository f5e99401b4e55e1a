// The package manager's side of ondaline-sim: the subcommands `install`, `remove` and `packages`
// on a device root, the script command `remove PACKAGE`, and the dump's "layout" and "packages".
//
// A subcommand answers with the program's exit status: 0 done, 1 when the device root cannot be
// used or the package manager refused (its message on standard error), 2 for a layout word that
// is neither rootful nor rootless.
#pragma once

#include <string>

namespace sim {

class Simulator;

// `layout` is the --layout word; empty: rootful for install, and for remove and packages the
// layout whose package database the root holds.
int installSubcommand(const std::string& package, const std::string& root,
                      const std::string& layout);
int removeSubcommand(const std::string& name, const std::string& root, const std::string& layout);
int packagesSubcommand(const std::string& root, const std::string& layout);

// Adds `remove PACKAGE` and the dump's "layout" and "packages" to the simulator.
void installPackageCommands(Simulator& simulator);

} // namespace sim
