/*
 * Creates each listed folder, missing parents included, at its resolved host path, and stops at
 * the first failure.
 */
#include "device/springboard/DeviceFolders.h"

#include "platform/foundation/DeviceRoot.h"

#include <filesystem>
#include <system_error>

namespace springboard {

Status makeStandardFolders() {
    for (const char* folder : kStandardFolders) {
        const std::filesystem::path host = foundation::DeviceRoot::resolve(folder);
        std::error_code ec;
        // A directory that already exists leaves ec clear, so repeated boots succeed.
        std::filesystem::create_directories(host, ec);
        if (ec)
            return Error{std::string("cannot make the folder ") + folder + " (" + host.string() +
                    "): " + ec.message()};
    }
    return {};
}

} // namespace springboard
