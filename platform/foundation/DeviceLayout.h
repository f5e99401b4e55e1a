// The phone's system folders, named by one value: the device's layout.
//
// A phone jailbroken the older way ("rootful") keeps the add-on world's system folders at the top
// of its file system: the hooking framework's add-on folder, the preference loader's entries, the
// preference bundles and the package manager's database. A current phone ("rootless") keeps them
// all under /var/jb, where the add-on folder is a link to the hooking framework's own folder
// /var/jb/usr/lib/TweakInject. The user's data (/var/mobile/...) is the same in both.
//
// The device sets its layout once, before booting, as it sets its root (DeviceRoot.h); every
// reader and writer of those folders (the hooking framework's loader, the Settings app, the
// package installer, the device's folder setup) asks it, and nothing else spells these paths.
#pragma once

#include <optional>
#include <string_view>

namespace foundation {

enum class Layout { Rootful, Rootless };

struct SystemFolders {
    std::string_view name;   // "rootful" or "rootless"
    std::string_view prefix; // "" or "/var/jb": where the system's add-on files live
    // The hooking framework's add-on folder: libraries and their filters.
    std::string_view dynamicLibraries;
    // The folder the add-on folder is a link to; empty when it is a folder of its own.
    std::string_view dynamicLibrariesLinkTarget;
    std::string_view preferenceLoaderEntries; // the Settings app's entries (*.plist)
    std::string_view preferenceBundles;       // the panes' bundles (NAME.bundle)
    std::string_view packageDatabase;         // the package manager's: status, info/NAME.list
    // The Architecture field of a package built for this layout.
    std::string_view packageArchitecture;
};

[[nodiscard]] const SystemFolders& systemFolders(Layout layout);
// "rootful" or "rootless"; nothing for another word.
[[nodiscard]] std::optional<Layout> parseLayout(std::string_view name);

class DeviceLayout {
public:
    // Sets the layout for the whole process (rootful until the device sets another).
    static void set(Layout layout);
    [[nodiscard]] static Layout get();
    [[nodiscard]] static const SystemFolders& folders() { return systemFolders(get()); }
};

} // namespace foundation
