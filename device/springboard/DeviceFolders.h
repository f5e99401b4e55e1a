// The phone's standard folders, made under the device root when the springboard boots (a phone
// always has them; the add-on writes into them without making them first). Existing folders and
// their files are left as they are.
//
// Besides the user's folders, the device's layout (platform/foundation/DeviceLayout.h) names the
// system folders of the add-on world: the hooking framework's add-on folder (rootless: a link to
// /var/jb/usr/lib/TweakInject, made as a relative link so that it stays inside the root), the
// preference loader's entries, the preference bundles and the package database, in which the
// phone's own packages are recorded as installed (PackageDatabase.h).
#pragma once

#include "device/springboard/PackageDatabase.h"
#include "platform/foundation/Expected.h"

#include <array>

namespace springboard {

inline constexpr std::array<const char*, 7> kStandardFolders = {
    "/var/mobile/Library/Preferences",
    "/var/mobile/Library/Ondaline",
    "/var/mobile/Library/SpringBoard",
    "/var/mobile/Media",
    "/var/mobile/Media/Recordings",
    "/var/log",
    "/var/tmp",
};

// Makes every standard and system folder of the device root and layout set for the process (the
// boot's step); the first that cannot be made is reported. A package database that does not read
// is one line in the system log.
foundation::Status makeStandardFolders();

// The same for a given root and layout, with the database's failure reported too (the package
// manager's first step).
foundation::Status makeDeviceFolders(const DeviceTree& tree);

} // namespace springboard
