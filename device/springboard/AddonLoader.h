// Loads one library (an add-on given by path into the host, a pane into the Settings app) and
// unloads it again, with the hooking framework's loader (platform/substrate/DynamicLibrary.h);
// this face answers the springboard's Status.
#pragma once

#include "platform/foundation/Expected.h"
#include "platform/substrate/DynamicLibrary.h"

#include <string>
#include <utility>

namespace springboard {

class AddonLoader {
public:
    // `what` names the library in messages: "add-on", "pane".
    explicit AddonLoader(std::string what = "add-on") : library_(std::move(what)) {}

    // dlopen's message when the library cannot be loaded; an error when one is already loaded.
    foundation::Status load(const std::string& path) { return library_.load(path); }
    // Nothing to do when nothing is loaded.
    foundation::Status unload() { return library_.unload(); }

    [[nodiscard]] bool isLoaded() const { return library_.isLoaded(); }
    [[nodiscard]] const std::string& path() const { return library_.path(); }

private:
    substrate::DynamicLibrary library_;
};

} // namespace springboard
