// One process per device root: two processes on one root would share one phone's files with
// nothing to stop them (the one's memo recorded into the other's, a save into a file the other
// replaced). A process that uses a device root holds an exclusive flock on the root's lock file,
// ".ondaline-sim.lock", for as long as it runs; the kernel lets go of it however the process ends,
// a SIGKILL included, so a lock is never left behind. The file holds the holder's process id, for
// the message the next one gets. It is never removed: a process that removed it could lose the
// race with one that had just opened it, and two processes would hold two locks on one root.
#pragma once

#include "platform/foundation/Expected.h"

#include <filesystem>
#include <string>

namespace sim {

class DeviceRootLock {
public:
    static constexpr const char* kFileName = ".ondaline-sim.lock";

    // Takes the root's lock at once, or says why not: "ondaline-sim: the device root DIR is in
    // use by process PID" while another process holds it (the caller adds what happens now);
    // the folder must exist. `shownAs` names the root in
    // the message (the path as the user gave it).
    static foundation::Expected<DeviceRootLock> take(const std::filesystem::path& root,
                                                     const std::string& shownAs);

    DeviceRootLock(DeviceRootLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    DeviceRootLock& operator=(DeviceRootLock&& other) noexcept;
    DeviceRootLock(const DeviceRootLock&) = delete;
    DeviceRootLock& operator=(const DeviceRootLock&) = delete;
    ~DeviceRootLock();

private:
    explicit DeviceRootLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace sim
