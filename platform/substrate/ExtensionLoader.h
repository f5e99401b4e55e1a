// The hooking framework's loader: what runs at the start of a process on the phone and loads the
// add-ons meant for it.
//
// `loadAll` looks at every library in the add-on folder "/Library/MobileSubstrate/DynamicLibraries"
// (under the device root), in name order, and loads each one whose filter "<name>.plist" beside it
// matches the process (Filter.h). Each library gets one line in the system log: "loaded" it, or
// "skipped" it and why — it has no filter, its filter cannot be read (the reader's message, with
// the line for the text form), its filter does not match (the key that failed), or it cannot be
// loaded. `unloadAll`
// unloads them in the reverse order, checking that each is really gone, so a process restart loads
// each library afresh (a rebuilt add-on is picked up).
#pragma once

#include "platform/foundation/Expected.h"

#include "platform/substrate/DynamicLibrary.h"
#include "platform/substrate/Filter.h"

#include <memory>
#include <string>
#include <vector>

namespace substrate {

// The add-on folder is the one the device's layout names (platform/foundation/DeviceLayout.h):
// "/Library/MobileSubstrate/DynamicLibraries" on a rootful phone, its place under /var/jb on a
// rootless one.

// The file name ending of the add-on libraries in that folder.
inline constexpr const char* kLibrarySuffix = ".so";

class ExtensionLoader {
public:
    ExtensionLoader() = default;
    ~ExtensionLoader(); // unloads what is still loaded
    ExtensionLoader(const ExtensionLoader&) = delete;
    ExtensionLoader& operator=(const ExtensionLoader&) = delete;

    // Loads what the folder holds for `process`; an error when libraries are already loaded.
    foundation::Status loadAll(const Process& process);
    // Every failure to unload, one a line; empty on success.
    foundation::Status unloadAll();

    // The phone paths of the loaded libraries, in load order.
    [[nodiscard]] std::vector<std::string> loaded() const;

private:
    struct Loaded {
        std::string phonePath;
        std::unique_ptr<DynamicLibrary> library;
    };
    std::vector<Loaded> loaded_;
};

} // namespace substrate
