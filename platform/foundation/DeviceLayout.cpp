#include "platform/foundation/DeviceLayout.h"

#include <atomic>

namespace foundation {

namespace {

constexpr SystemFolders kRootful{
    .name = "rootful",
    .prefix = "",
    .dynamicLibraries = "/Library/MobileSubstrate/DynamicLibraries",
    .dynamicLibrariesLinkTarget = "",
    .preferenceLoaderEntries = "/Library/PreferenceLoader/Preferences",
    .preferenceBundles = "/Library/PreferenceBundles",
    .packageDatabase = "/var/lib/dpkg",
    .packageArchitecture = "iphoneos-arm",
};

constexpr SystemFolders kRootless{
    .name = "rootless",
    .prefix = "/var/jb",
    .dynamicLibraries = "/var/jb/Library/MobileSubstrate/DynamicLibraries",
    .dynamicLibrariesLinkTarget = "/var/jb/usr/lib/TweakInject",
    .preferenceLoaderEntries = "/var/jb/Library/PreferenceLoader/Preferences",
    .preferenceBundles = "/var/jb/Library/PreferenceBundles",
    .packageDatabase = "/var/jb/var/lib/dpkg",
    .packageArchitecture = "iphoneos-arm64",
};

std::atomic<Layout> current{Layout::Rootful};

} // namespace

const SystemFolders& systemFolders(Layout layout) {
    return layout == Layout::Rootless ? kRootless : kRootful;
}

std::optional<Layout> parseLayout(std::string_view name) {
    if (name == kRootful.name) return Layout::Rootful;
    if (name == kRootless.name) return Layout::Rootless;
    return std::nullopt;
}

void DeviceLayout::set(Layout layout) {
    current.store(layout);
}

Layout DeviceLayout::get() {
    return current.load();
}

} // namespace foundation
