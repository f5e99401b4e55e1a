// One library loaded into the process and unloaded again, as the phone's hooking framework and the
// Settings app load code: `dlopen` by file path (RTLD_NOW | RTLD_LOCAL), which runs the library's
// module initialiser (an add-on installs its hooks there), and `dlclose`, which runs its static
// destructors. After closing, `unload` asks `dlopen(path, RTLD_NOLOAD)` whether the library is
// really gone: a library that stays mapped (pinned by unique symbols or another reference) would
// keep its old state into its next load, so that is reported as an error.
//
// Errors are messages (empty on success) that name the library by `what` ("add-on", "pane").
#pragma once

#include "platform/foundation/Expected.h"

#include <string>
#include <utility>

namespace substrate {

class DynamicLibrary {
public:
    explicit DynamicLibrary(std::string what = "library") : what_(std::move(what)) {}
    ~DynamicLibrary(); // unloads a library still loaded
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // dlopen's message when the library cannot be loaded; an error when one is already loaded.
    foundation::Status load(const std::string& path);
    // Nothing to do when nothing is loaded.
    foundation::Status unload();

    [[nodiscard]] bool isLoaded() const { return handle_ != nullptr; }
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string what_;
    void* handle_ = nullptr;
    std::string path_;
};

} // namespace substrate
