// Loads a library (the add-on into the host, a pane into the Settings app) and unloads it again, as the phone's hooking
// framework does: `dlopen` by file path (RTLD_NOW | RTLD_LOCAL), which runs the library's module
// initialiser (the add-on installs its hooks there), and `dlclose`, which runs its static
// destructors. After closing, the loader asks `dlopen(path, RTLD_NOLOAD)` whether the library is
// really gone: a library that stays mapped (pinned by unique symbols or another reference) would
// keep its old state into the next boot, so that is reported as an error.
#pragma once

#include "device/springboard/Status.h"

#include <string>
#include <utility>

namespace springboard {

class AddonLoader {
public:
    // `what` names the library in messages: "add-on", "pane".
    explicit AddonLoader(std::string what = "add-on") : what_(std::move(what)) {}
    ~AddonLoader(); // unloads a library still loaded
    AddonLoader(const AddonLoader&) = delete;
    AddonLoader& operator=(const AddonLoader&) = delete;

    // dlopen's message when the library cannot be loaded; an error when one is already loaded.
    Status load(const std::string& path);
    // Nothing to do when nothing is loaded.
    Status unload();

    [[nodiscard]] bool isLoaded() const { return handle_ != nullptr; }
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string what_;
    void* handle_ = nullptr;
    std::string path_;
};

} // namespace springboard
