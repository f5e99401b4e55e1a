// The simulated phone's disk: the user-data partition (/var/mobile) can be made full, short of
// space, read-only, or be "killed" at a chosen change, so that tests and scripts can watch the
// add-on and the platform on a disk that fails, without mounting anything (tests run unprivileged,
// and as root in CI, where permission bits stop no write).
//
// Every write of the platform's file layer asks here first: the foundation's whole-file writes and
// its file manager, and the audio engine's recordings (their bytes as they stream, their stop-time
// rewrite). With nothing set (the default) every change is admitted at once. The rules apply only
// to host paths inside the partition's folder; the rest of the device root and every host path
// outside it are an ordinary disk.
//
//   full / free BYTES   bytes that may still be written; a write meets ENOSPC once they are used
//                       (a write that does not fit is cut short, as the kernel does). Removing or
//                       replacing a file gives its bytes back. Creating, renaming and removing
//                       entries need no bytes.
//   read-only           every change meets EROFS.
//   kill at N           the process dies (SIGKILL, nothing flushed or finished) just before the
//                       N-th change of the folder tree from now: a file created or truncated, a
//                       rename, a removal, a folder made. Streamed bytes are not counted, so the
//                       count is the same whatever the audio did meanwhile.
//
// Kept in a library of its own (foundation_disk) because the audio engine, which is plain C++
// without the rest of the foundation, asks it too; libplatform holds the one copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace foundation::disk {

enum class Change {
    Create, // a file created, or an existing one truncated to be written anew
    Rename, // `path` is the target; a file there is replaced
    Remove, // a file or a folder with everything in it
    MakeFolder,
};

// The errno a change at the host path meets now, 0 when it may go ahead. Counts the change
// towards a pending kill (and dies there when it is the one).
int admit(const std::filesystem::path& hostPath, Change change);

// Bytes about to be written to a file at the host path: how many of `wanted` may be written now
// (all of them unless the partition is short of space). 0 with `*error` set (ENOSPC, EROFS) when
// none may; a positive answer below `wanted` is a short write, and the next one meets ENOSPC.
std::size_t admitBytes(const std::filesystem::path& hostPath, std::size_t wanted, int* error);

// The partition's folder on the host (the device sets it to its root's /var/mobile).
void setPartition(const std::filesystem::path& hostFolder);
// Bytes that may still be written to the partition; nullopt for no limit.
void setFreeBytes(std::optional<std::uint64_t> bytes);
void setReadOnly(bool readOnly);
// Die just before the n-th change from now (1 is the very next); 0 for never.
void killAtChange(std::uint64_t n);
// Everything back to an ordinary disk.
void reset();

struct State {
    std::optional<std::uint64_t> freeBytes;
    bool readOnly = false;
    std::uint64_t changesUntilKill = 0; // 0: no kill pending
};
State state();

} // namespace foundation::disk
