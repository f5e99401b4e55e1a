// The script commands on the device's files, beside the host's:
//   ls DEVICE-PATH             writes the names in a folder of the device to the log
//   get DEVICE-PATH HOST-PATH  copies a file out of the device
//   put DEVICE-PATH HOST-PATH  copies a host file into the device (the reverse of `get`)
//   rm DEVICE-PATH             removes a file or folder of the device, with all it holds
// A device path is resolved inside the device root (platform/foundation/DeviceRoot.h).
#include "device/sim/HostFiles.h"
#include "device/sim/Simulator.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/SystemLog.h"

#include <algorithm>
#include <filesystem>

namespace sim {

namespace {

using nlohmann::json;

void ls(Simulator&, const Command& c) {
    const std::filesystem::path folder = foundation::DeviceRoot::resolve(c.text(0));
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    foundation::SystemLog::shared().write(
        "ls " + c.text(0) + ": " +
        (ec ? "no such folder" : json(names).dump(-1, ' ', false, json::error_handler_t::replace)));
}

void get(Simulator& sim, const Command& c) {
    const std::string device = foundation::DeviceRoot::resolve(c.text(0)).string();
    std::error_code ec;
    if (!std::filesystem::exists(device, ec))
        throw c.error("the device has no file " + c.text(0) + "; nothing was copied out of it");
    const std::vector<std::uint8_t> bytes =
        readHostFile(c, device, "nothing was copied out of the device");
    writeHostFile(c, c.text(1), bytes);
    sim.noteOutput("copy of " + c.text(0) + " at", c.text(1));
}

void put(Simulator&, const Command& c) { copyIntoDevice(c, c.text(1), c.text(0)); }

void rm(Simulator&, const Command& c) {
    std::error_code ec;
    std::filesystem::remove_all(foundation::DeviceRoot::resolve(c.text(0)), ec);
}

} // namespace

void installFileCommands(Simulator& simulator) {
    simulator.addCommand("ls", ls);
    simulator.addCommand("get", get);
    simulator.addCommand("put", put);
    simulator.addCommand("rm", rm);
}

} // namespace sim
