// Loads a preference pane's shared object into the Settings app by file name and unloads it
// again: `dlopen` (RTLD_NOW | RTLD_LOCAL) runs the pane's module initialiser, which registers its
// controller class; `dlclose` runs its static destructors, which take the class away. After closing
// the loader asks `dlopen(path, RTLD_NOLOAD)` whether the library is really gone: one that stays
// mapped would keep the pane's state into its next opening, which is reported as an error.
#pragma once

#include "device/springboard/Status.h"

#include <string>

namespace settings_app {

using springboard::Status;

class PaneLoader {
public:
    PaneLoader() = default;
    ~PaneLoader(); // unloads a pane still loaded
    PaneLoader(const PaneLoader&) = delete;
    PaneLoader& operator=(const PaneLoader&) = delete;

    // dlopen's message when the library cannot be loaded; an error when one is already loaded.
    Status load(const std::string& path);
    // Nothing to do when nothing is loaded.
    Status unload();

    [[nodiscard]] bool isLoaded() const { return handle_ != nullptr; }
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    void* handle_ = nullptr;
    std::string path_;
};

} // namespace settings_app
