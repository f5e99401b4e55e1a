// The `disk` script command: the simulated phone's user-data partition (/var/mobile) made full,
// short of space, read-only, or killed at a chosen change (platform/foundation/SimulatedDisk.h),
// and what the dump shows of it.
//   disk ok            an ordinary disk again
//   disk full          no byte more can be written (ENOSPC); removing files frees their bytes
//   disk free BYTES    BYTES more can be written, then the disk is full
//   disk readonly      every change fails (EROFS)
//   disk kill-at N     the phone's process dies (SIGKILL) just before its N-th change of the
//                      partition's folder tree from now: a file created, renamed or removed, a
//                      folder made
// The dump gains `disk`: {"free": bytes or null, "readOnly": ..., "killAt": changes left or 0}.
#include "device/sim/Simulator.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/SimulatedDisk.h"

namespace sim {

namespace {

namespace disk = foundation::disk;

void diskCommand(Simulator&, const Command& c) {
    disk::setPartition(foundation::DeviceRoot::resolve("/var/mobile"));
    const std::string& verb = c.text(0);
    if (verb == "ok")
        disk::reset();
    else if (verb == "full")
        disk::setFreeBytes(0);
    else if (verb == "free")
        disk::setFreeBytes(static_cast<std::uint64_t>(c.integer(1)));
    else if (verb == "readonly")
        disk::setReadOnly(true);
    else
        disk::killAtChange(static_cast<std::uint64_t>(c.integer(1)));
}

void contribute(const Simulator&, nlohmann::json& state) {
    const disk::State d = disk::state();
    state["disk"] = {{"free", d.freeBytes ? nlohmann::json(*d.freeBytes) : nlohmann::json()},
                     {"readOnly", d.readOnly},
                     {"killAt", d.changesUntilKill}};
}

} // namespace

void installDiskCommands(Simulator& simulator) {
    simulator.addCommand("disk", diskCommand);
    simulator.addStateContributor(contribute);
}

} // namespace sim
