// The simulated phone's file system root.
//
// The add-on names fixed phone paths ("/var/mobile/Library/..."). Every such absolute path is
// resolved inside the device root, a folder on the host chosen by the device (a temporary folder in
// tests, a per-user data folder by default). Resolution is lexical: "." and ".." are folded, and a
// ".." at the top stays at the top, so no path can climb out of the root.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace foundation {

class DeviceRoot {
public:
    // The folder used when the device names none: $XDG_DATA_HOME/ondaline/device, or
    // ~/.local/share/ondaline/device.
    static std::filesystem::path defaultFolder();

    // Sets the root for the whole process (the device does this once, before booting).
    static void set(const std::filesystem::path& hostFolder);
    static const std::filesystem::path& get();

    // The host path of a phone path. A relative phone path is taken from the root too.
    static std::filesystem::path resolve(std::string_view phonePath);
    // The same as text, for a caller that only compares or opens it (no path parsed).
    static std::string resolveText(std::string_view phonePath);
    // The phone path ("/var/...") of a host path inside the root; empty when it is outside.
    static std::string phonePathOf(const std::filesystem::path& hostPath);
    // Folds a phone path lexically: "/a/./b/../c" gives "/a/c"; ".." never rises above "/".
    static std::string normalise(std::string_view phonePath);
};

} // namespace foundation
