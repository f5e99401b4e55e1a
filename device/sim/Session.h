// One run of the simulated phone from the command line: a device root (a temporary folder unless
// one is given), a simulator with every command family installed, and the exit code the program
// reports: 0 when the script ran, 2 with `FILE:LINE: message` on a script error, 1 when the
// device could not be set up (the device root, or a command's SetupError: no microphone).
#pragma once

#include "device/sim/DeviceRootLock.h"
#include "device/sim/Script.h"
#include "device/sim/Simulator.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct SessionOptions {
    std::string root; // empty: a temporary folder, removed afterwards unless `keep`
    bool keep = false;
    std::string addon; // one more add-on library (--addon)
    bool quiet = false;
    std::string package = builtPackagePath(); // installed by the first boot; empty: none
    bool listOutputs = true;                  // print the files the script wrote (unless quiet)
    foundation::Layout layout = foundation::Layout::Rootful; // the device's layout (--layout)
};

// A device root for a session: the given folder (made when missing), or a fresh temporary one,
// locked for this process while the object lives (DeviceRootLock.h).
class DeviceRootFolder {
public:
    // On failure `error()` says why: the folder cannot be made, files cannot be made in it, or
    // another process is using it.
    DeviceRootFolder(const std::string& root, bool keep);
    ~DeviceRootFolder();
    DeviceRootFolder(const DeviceRootFolder&) = delete;
    DeviceRootFolder& operator=(const DeviceRootFolder&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    bool lockRoot(const std::string& root);
    std::string path_;
    std::string error_;
    std::optional<DeviceRootLock> lock_;
    bool temporary_ = false;
    bool keep_ = false;
};

// Runs the script in a fresh simulator and returns the exit code. A recording still open at the
// end of a script that ran is completed; after a script error it is abandoned. SIGINT or SIGTERM
// end the script between two commands or two turns of a wait, as its end would, and the exit
// code is then 130 or 143 (Signals.h). Unless quiet, a
// script that ran prints one line for each file it wrote on the host ("wrote dump out.json").
int runSession(ScriptReader& script, const SessionOptions& options);

} // namespace sim
