// Making a change to the disk durable: what the user is told is saved must survive a power cut,
// not only the death of the process (whose writes the kernel keeps anyway).
//
// A file's bytes reach the disk with fsync of the file; a new, renamed or removed name reaches it
// with fsync of the folder that holds the name. The order of a save is therefore: write the file,
// fsync it, rename it into place, fsync the folder (FileIO.h's atomic write, the file manager's
// move and removal, the recorder's stop-time rewrite).
#pragma once

#include <filesystem>

namespace foundation::durable {

// fsync of an open file; errno kept on failure.
bool syncDescriptor(int fd);
// fsync of the file at the host path (opened for reading; a folder or a missing entry is
// nothing to sync and succeeds).
bool syncFile(const std::filesystem::path& hostPath);
// fsync of the folder itself: its list of names.
bool syncFolder(const std::filesystem::path& hostFolder);
// fsync of the folder that holds the entry at the host path.
bool syncParent(const std::filesystem::path& hostPath);

} // namespace foundation::durable
