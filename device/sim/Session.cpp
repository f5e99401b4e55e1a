#include "device/sim/Session.h"

#include "device/sim/Extensions.h"
#include "device/sim/Studio.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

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
        temporary_ = true;
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec) {
        error_ = "ondaline-sim: cannot use '" + root + "' as the device root: " + ec.message();
        return;
    }
    path_ = root;
}

DeviceRootFolder::~DeviceRootFolder() {
    if (!temporary_) return;
    if (keep_) {
        std::cerr << "device root kept at " << path_ << '\n';
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

int runSession(ScriptReader& script, const SessionOptions& options) {
    DeviceRootFolder root(options.root, options.keep);
    if (!root.error().empty()) {
        std::cerr << root.error() << '\n';
        return 1;
    }
    Simulator simulator({root.path(), options.addon, options.quiet});
    installExtensions(simulator);
    Studio* studio = Studio::current();
    try {
        if (studio) studio->planVideoLengths(script);
        simulator.run(script);
    } catch (const ScriptError& e) {
        std::cerr << e.what() << '\n';
        if (studio) studio->abandon();
        return 2;
    }
    if (studio) {
        if (audio::Status s = studio->finish(); !s) {
            std::cerr << s.error() << '\n';
            return 2;
        }
    }
    return 0;
}

} // namespace sim
