/*
 * Runs one script against a device root and turns the way it ended into an exit status.
 * DeviceRootFolder prepares and locks the folder and reports trouble through error() instead of
 * throwing, so runSession checks that before it builds the simulator. The studio sees the script
 * before the simulator runs it, and at the end it either abandons or finishes the recording.
 */
#include "device/sim/Session.h"

#include "device/sim/Extensions.h"
#include "device/sim/Signals.h"
#include "device/sim/Studio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace sim {

DeviceRootFolder::DeviceRootFolder(const std::string& root, bool keep) : keep_(keep) {
    if (root.empty()) {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "ondaline-sim-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            error_ = "ondaline-sim: cannot make a temporary device root";
            return;
        }
        path_ = tmpl;
        // Path and flag are set before locking, so the destructor removes the new folder even when
        // the lock fails.
        temporary_ = true;
        lockRoot(path_);
        return;
    }
    std::error_code ec;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(root, ec);
    if (ec) {
        error_ = "ondaline-sim: cannot use '" + root + "' as the device root: " + ec.message() +
                 "; nothing was run";
        return;
    }
    // The phone writes its folders and files there: try it once, so that an unwritable root is
    // the setup failure it is rather than an error of the script's first boot.
    std::string probe = (std::filesystem::path(root) / ".ondaline-sim-XXXXXX").string();
    // mkstemp picks a name not in use, so the trial cannot overwrite a file in a root that already
    // holds data.
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        error_ = "ondaline-sim: cannot use '" + root +
                 "' as the device root: cannot make a file in it (" + std::strerror(errno) +
                 "); nothing was run";
        return;
    }
    close(fd);
    std::filesystem::remove(probe, ec);
    // path_ stays empty unless the lock is held.
    if (lockRoot(root)) path_ = root;
}

bool DeviceRootFolder::lockRoot(const std::string& root) {
    auto lock = DeviceRootLock::take(root, root);
    if (!lock) {
        error_ = lock.error() + "; nothing was run";
        return false;
    }
    lock_.emplace(std::move(*lock));
    return true;
}

DeviceRootFolder::~DeviceRootFolder() {
    // A folder named by the user is never removed. For a temporary one, this body runs before
    // lock_ is destroyed, so the removal happens under the lock.
    if (!temporary_) return;
    if (keep_) {
        std::cerr << "device root kept at " << path_ << '\n';
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

int runSession(ScriptReader& script, const SessionOptions& options) {
    // Declared before the simulator and so destroyed after it: the folder is not removed under a
    // living device.
    DeviceRootFolder root(options.root, options.keep);
    if (!root.error().empty()) {
        std::cerr << root.error() << '\n';
        return 1;
    }
    Simulator simulator(
        {root.path(), options.addon, options.quiet, options.package, options.layout});
    installExtensions(simulator);
    Studio& studio = simulator.studio();
    int signal = 0;
    try {
        studio.planVideoLengths(script);
        simulator.run(script);
    } catch (const SetupError& e) {
        std::cerr << e.what() << "\nondaline-sim: the device could not be set up (exit 1)\n";
        studio.abandon();
        return 1;
    } catch (const ScriptError& e) {
        std::cerr << e.what() << "\nondaline-sim: the script stopped there (exit 2)\n";
        studio.abandon();
        return 2;
    } catch (const Interrupted& e) { // ends as the script's end would: files completed
        signal = e.signal;
        const std::string& last = simulator.lastCommand();
        std::cerr << "ondaline-sim: " << signalName(signal) << " ended the script"
                  << (last.empty() ? "" : " after " + last)
                  << "; what it recorded is completed (exit "
                  << exitStatusForSignal(signal) << ")\n";
    }
    // Copied before finish(), so the note below does not depend on what video() answers
    // afterwards.
    const std::string video = studio.video() ? studio.video()->path() : "";
    // Reached after a normal end and after a signal; the two error paths have returned. A video
    // that cannot be completed gives 2 even when a signal ended the script.
    if (foundation::Status s = studio.finish(); !s) {
        const std::string& last = simulator.lastCommand();
        const std::string where = last.empty() ? "" : last + ": ";
        std::cerr << where << "completing the video at the end of the script: " << s.error()
                  << "\nondaline-sim: the script stopped there (exit 2)\n";
        return 2;
    }
    // Noted before the list is printed, so the video is among the files named.
    if (!video.empty()) simulator.noteOutput("video", video);
    if (!options.quiet && options.listOutputs)
        for (const std::string& line : simulator.outputs())
            std::cout << "wrote " << line << '\n';
    return signal ? exitStatusForSignal(signal) : 0;
}

} // namespace sim
