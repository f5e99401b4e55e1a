// The simulator's own reads and writes of host files, for the script commands that take a host
// path (wallpaper, mic file, put, pref-file, get, dump, snapshot, sheet write), and the copy of
// a host file into the device.
//
// Reading takes only a regular file: a folder, a FIFO (which would block for ever) or a device is
// refused with a message that says so. Writing goes through a temporary name beside the target
// and a rename, so a failed write (a full disk, a missing folder) leaves what was there; the
// message names the file and the system's reason. Errors are the command's script errors. A
// missing folder on the way to an output is made.
#pragma once

#include "device/sim/Script.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace sim {

// Throws unless `path` is a regular file. `unchanged` says what stays as it was, for the message:
// "the wallpaper is unchanged".
void requireRegularFile(const Command& c, const std::string& path, const std::string& unchanged);

inline constexpr std::size_t kMaxHostFileSize = std::size_t{256} << 20;

// The whole file (a regular file of at most kMaxHostFileSize bytes; see requireRegularFile).
std::vector<std::uint8_t> readHostFile(const Command& c, const std::string& path,
                                       const std::string& unchanged);

// Makes the folders leading to `path` that do not exist yet, so that a script's outputs can go
// into a folder of their own wherever it runs ("snapshot out/shot.png" from any folder). A folder
// that cannot be made is the command's error, naming it.
void makeParentFolders(const Command& c, const std::filesystem::path& path);

// Writes the bytes as the whole file `path` (see the header comment), making its folder first.
void writeHostFile(const Command& c, const std::filesystem::path& path,
                   std::span<const std::uint8_t> bytes);

// Copies the host file `hostFile` into the device as the file `phonePath`, whole, under a
// temporary name and renamed, making its folder first; a failure leaves the device's file as it
// was and says so.
void copyIntoDevice(const Command& c, const std::string& hostFile, const std::string& phonePath);

} // namespace sim
