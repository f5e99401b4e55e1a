// The phone's package installer, as far as the simulated device needs it: puts the files of an
// add-on's package into the device root, each where the package says.
//
// A package is a Debian archive ("PKG.deb": an `ar` archive whose `data.tar.*` member holds the
// files, read with libarchive) or a staged package tree (a folder with the same files and a
// `DEBIAN/` folder, which is not installed). Only folders and regular files are installed; a name
// that is absolute or climbs out of the root with "..", a link, a FIFO or a device file makes the
// whole package refused before anything is written. Files replace those already there (each written
// under a temporary name and renamed). The `Depends` of the control file are not looked at:
// the simulated device has the hooking framework and the Settings app's loader built in.
#pragma once

#include "device/springboard/Status.h"

#include <filesystem>
#include <string>
#include <vector>

namespace springboard {

struct InstalledPackage {
    std::string name;    // the control file's Package, or the archive's file name without it
    std::string version; // the control file's Version; may be empty
    std::vector<std::string> files; // phone paths of the regular files installed
};

// Installs `package` (a .deb or a staged folder on the host) into the device root `root`. On
// failure the message says what is wrong with which package; nothing was written unless the
// message says the installation stopped part-way (a write that failed).
Status installPackage(const std::filesystem::path& package, const std::filesystem::path& root,
                      InstalledPackage* installed = nullptr);

} // namespace springboard
