/*
 * Checks, reads and writes host files for script commands, turning each refusal or failure into an
 * error thrown through the command. Reads pass through requireRegularFile first, and writes make
 * the parent folder and look at what is already at the target. copyIntoDevice joins the two
 * halves, reading the host file before it resolves and writes the device path.
 */
#include "device/sim/HostFiles.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileIO.h"

#include <cstring>

namespace sim {

namespace {

// Words for the error messages; callers ask only once the path is known to exist and not to be a
// regular file.
std::string kindOf(const std::filesystem::file_status& status) {
    using std::filesystem::file_type;
    switch (status.type()) {
    case file_type::directory:
        return "a folder";
    case file_type::fifo:
        return "a FIFO";
    case file_type::socket:
        return "a socket";
    case file_type::block:
    case file_type::character:
        return "a device";
    default:
        return "not a regular file";
    }
}

} // namespace

void requireRegularFile(const Command& c, const std::string& path, const std::string& unchanged) {
    std::error_code ec;
    // status follows symbolic links, so a link to a regular file is accepted and a dangling one
    // counts as missing.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        throw c.error("no such file '" + path + "'; " + unchanged);
    if (!std::filesystem::is_regular_file(status))
        throw c.error("'" + path + "' is " + kindOf(status) + ", not a regular file; " + unchanged);
}

std::vector<std::uint8_t> readHostFile(const Command& c, const std::string& path,
                                       const std::string& unchanged) {
    requireRegularFile(c, path, unchanged);
    std::vector<std::uint8_t> bytes;
    int error = 0;
    using foundation::file::ReadStatus;
    // The check above and this read are separate steps, so the path can change between them and
    // the read reports its own findings.
    switch (foundation::file::readAll(path, bytes, kMaxHostFileSize, &error)) {
    case ReadStatus::Ok:
        return bytes;
    case ReadStatus::TooLarge:
        throw c.error("'" + path + "' is larger than 256 MiB; " + unchanged);
    case ReadStatus::NotRegular:
        // Checking again gives the precise message for what is there now; if the path is a regular
        // file once more, the general error below is thrown.
        requireRegularFile(c, path, unchanged);
        break; // it changed
    default:
        break;
    }
    throw c.error("cannot read '" + path + "': " + (error ? std::strerror(error) : "read error") +
                  "; " + unchanged);
}

void makeParentFolders(const Command& c, const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    std::error_code ec;
    // A bare name such as "shot.png" has an empty parent and needs no folder.
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw c.error("cannot make the folder '" + folder.string() + "' for '" + path.string() +
                      "': " + ec.message() + "; nothing was written");
}

void writeHostFile(const Command& c, const std::filesystem::path& path,
                   std::span<const std::uint8_t> bytes) {
    makeParentFolders(c, path);
    // A rename would replace a folder, FIFO or device there (/dev/full) with a plain file.
    std::error_code ec;
    const std::filesystem::file_status there = std::filesystem::status(path, ec);
    // A path where nothing exists yet passes, as the write creates it.
    if (std::filesystem::exists(there) && !std::filesystem::is_regular_file(there))
        throw c.error("cannot write '" + path.string() + "': it is " + kindOf(there) +
                      ", not a regular file; nothing was written");
    int error = 0;
    if (!foundation::file::write(path, bytes, true, &error))
        throw c.error("cannot write '" + path.string() +
                      "': " + (error ? std::strerror(error) : "write error") +
                      "; a file already there is left as it was");
}

void copyIntoDevice(const Command& c, const std::string& hostFile, const std::string& phonePath) {
    const std::string unchanged = "the device's " + phonePath + " is unchanged";
    // Read whole before anything on the device is touched, so a missing or oversized source does
    // not even leave a new folder behind.
    const std::vector<std::uint8_t> bytes = readHostFile(c, hostFile, unchanged);
    const auto target = foundation::DeviceRoot::resolve(phonePath);
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    int error = 0;
    if (!foundation::file::write(target, bytes, true, &error))
        throw c.error("cannot copy '" + hostFile + "' to the device's " + phonePath + ": " +
                      std::strerror(error) + "; " + unchanged);
}

} // namespace sim
