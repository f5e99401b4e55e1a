/*
 * Keeps at most one dlopen handle: load fills it, unload empties it, and the destructor unloads
 * whatever is left, dropping any error.
 */
#include "platform/substrate/DynamicLibrary.h"

#include <dlfcn.h>

namespace substrate {

using foundation::Error;

namespace {
std::string lastDlError() {
    // dlerror clears the pending message as it returns it, so a second call for the same failure
    // would get null.
    const char* text = dlerror();
    return text ? text : "unknown dynamic loader error";
}
} // namespace

DynamicLibrary::~DynamicLibrary() {
    if (handle_) (void)unload();
}

foundation::Status DynamicLibrary::load(const std::string& path) {
    if (handle_) return Error{"the " + what_ + " " + path_ + " is already loaded"};
    dlerror(); // clear a stale message
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return Error{"cannot load the " + what_ + ": " + lastDlError()};
    handle_ = handle;
    path_ = path;
    return {};
}

foundation::Status DynamicLibrary::unload() {
    if (!handle_) return {};
    dlerror();
    const int closed = dlclose(handle_);
    // Cleared even when dlclose fails, so the destructor does not close the same handle again.
    handle_ = nullptr;
    if (closed != 0)
        return Error{"cannot unload the " + what_ + " " + path_ + ": " + lastDlError()};
    // RTLD_NOLOAD loads nothing, but a non-null result adds a reference, which has to be given
    // back.
    if (void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(still);
        return Error{"the " + what_ + " " + path_ +
                     " stayed loaded after dlclose (unique symbols or another reference pin it); "
                     "its state would survive into its next load"};
    }
    return {};
}

} // namespace substrate
