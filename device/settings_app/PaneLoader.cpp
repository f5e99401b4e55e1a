/*
 * Opens a pane's shared object and closes it again, one library at a time, and checks after
 * closing that it has really left the process.
 */
#include "device/settings_app/PaneLoader.h"

#include <dlfcn.h>

namespace settings_app {

namespace {
std::string lastDlError() {
    const char* text = dlerror();
    return text ? text : "unknown dynamic loader error";
}
} // namespace

PaneLoader::~PaneLoader() {
    if (handle_) (void)unload(); // nobody is left to hear about a failure
}

Status PaneLoader::load(const std::string& path) {
    if (handle_) return {"the pane " + path_ + " is already loaded"};
    dlerror(); // clear a stale message
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return {"cannot load the pane: " + lastDlError()};
    handle_ = handle;
    path_ = path;
    return {};
}

Status PaneLoader::unload() {
    if (!handle_) return {};
    dlerror();
    const int closed = dlclose(handle_);
    // Cleared even when dlclose fails, so a second unload() does nothing. path_ stays, for the
    // messages below.
    handle_ = nullptr;
    if (closed != 0) return {"cannot unload the pane " + path_ + ": " + lastDlError()};
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is still resident. That
    // handle counts as a reference, so it is closed at once.
    if (void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(still);
        return {"the pane " + path_ +
                " stayed loaded after dlclose (unique symbols or another reference pin it); its "
                "state would survive into the next opening"};
    }
    return {};
}

} // namespace settings_app
