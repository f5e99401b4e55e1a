// The phone's package manager, as far as the simulated device needs it: installs, upgrades and
// removes packages in a device root and keeps its database (PackageDatabase.h) as dpkg does.
//
// A package is a Debian archive ("PKG.deb": an `ar` archive with `control.tar.*` and
// `data.tar.*`, any compression libarchive reads) or a staged package tree (a folder with the same
// files and a `DEBIAN/control`, which is not installed). Its control file names the Package and
// its Version; field names are read in any case (ControlFile.h).
//
// Installing reads the package twice, streamed, never holding more than a buffer of it: first
// every member's name, type and size is checked, then the files are written. Before anything is
// written the package is refused whole when
// - a name is absolute, climbs out of the root with "..", or leads through a link in the root to
//   a place outside it; a member is a link, a FIFO or a device file; a name is given twice;
// - it holds more than `maxMembers` members or unpacks to more than `maxUnpackedBytes`, a name
//   is longer than 4096 bytes or all names take more than 16 MiB, or the disk of the device root
//   has less room than it unpacks to;
// - it is built for the other layout (Architecture iphoneos-arm64, or files under /var/jb, is
//   rootless; iphoneos-arm, or files elsewhere, is rootful);
// - a file belongs to another installed package, or lies in the package database.
// Each file is then written beside its place as NAME.dpkg-new and flushed to disk; only when all
// are written are they renamed into place (a failure before that removes them again, so nothing
// changed). An upgrade (any other version of an installed package; versions compare as dpkg's
// do) replaces the files and removes those the old version's list has and the new one lacks.
// The user's data is never the package's: files under /var/mobile are written only where no file
// is, and are never on a list, so neither an upgrade nor a removal touches them.
// A Depends or Pre-Depends that no installed package satisfies is one warning line each.
#pragma once

#include "device/springboard/PackageDatabase.h"
#include "platform/foundation/Expected.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace springboard {

// The largest package the phone unpacks, and the most members it takes (the manual states both).
inline constexpr std::uint64_t kMaxUnpackedBytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kMaxPackageMembers = 65536;

struct InstallLimits {
    std::uint64_t maxUnpackedBytes = kMaxUnpackedBytes;
    std::uint64_t maxMembers = kMaxPackageMembers;
    // The bytes free for files on the disk of the device root; statvfs's when empty.
    std::function<std::uint64_t(const std::filesystem::path& root)> freeBytes;
};

struct InstalledPackage {
    std::string name;                  // the control file's Package
    std::string version;               // its Version
    std::string previousVersion;       // the version it replaced; empty for a new package
    std::vector<std::string> files;    // phone paths of the regular files installed
    std::vector<std::string> removed;  // files of the old version that the new one lacks
    std::vector<std::string> kept;     // the user's files the package also holds, left as they were
    std::vector<std::string> warnings; // one line each ("dpkg: warning: ...")
};

struct RemovedPackage {
    std::string name;
    std::string version;
    std::vector<std::string> files; // phone paths of the files removed
};

// Installs or upgrades `package` (a .deb or a staged folder on the host) in the tree. On failure
// the message says what is wrong with which package and that nothing was installed, unless it
// says the installation stopped part-way (a rename that failed after every file was written).
foundation::Status installPackage(const std::filesystem::path& package, const DeviceTree& tree,
                                  InstalledPackage* installed = nullptr,
                                  const InstallLimits& limits = {});

// Removes an installed package's files (never the user's data, never a path another package
// lists, never a folder that still holds something) and its entry in the database.
foundation::Status removePackage(const std::string& name, const DeviceTree& tree,
                                 RemovedPackage* removed = nullptr);

} // namespace springboard
