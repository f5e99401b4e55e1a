// The phone's standard folders, made under the device root when the springboard boots (a phone
// always has them; the add-on writes into them without making them first). Existing folders and
// their files are left as they are.
#pragma once

#include "device/springboard/Status.h"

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

// Makes every standard folder; the first that cannot be made is reported.
Status makeStandardFolders();

} // namespace springboard
