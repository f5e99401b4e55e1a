// Preference domains: the files in which the phone's preference service keeps each domain's
// values, "/var/mobile/Library/Preferences/<domain>.plist" under the device root.
//
// A store is one read-change-write of the whole file, as the service does it: the existing file
// is read (a missing, unreadable or broken one counts as an empty domain, so a store starts it
// afresh instead of failing), one key is changed and the file is written back as a binary property
// list, atomically, so that a concurrent reader (the add-on inside the host) sees the old file or
// the new one. Nothing is cached: every read goes to the file.
#pragma once

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSString.h"

#include <string>

namespace preferences {

// Where the preferences of every domain live.
inline constexpr const char* kPreferencesFolder = "/var/mobile/Library/Preferences";

// A domain name is a file name of that folder: not empty, no "/", not "." or "..".
[[nodiscard]] bool isValidDomain(foundation::StringArg domain);

// The phone path of the domain's file; empty for an invalid domain.
[[nodiscard]] std::string domainPath(foundation::StringArg domain);

// The domain's values as the file holds them now; an empty dictionary when the file is missing,
// broken or not a dictionary, or the domain is invalid.
[[nodiscard]] Ref<NSMutableDictionary> readDomain(foundation::StringArg domain);

// The value stored under `key`, or null.
[[nodiscard]] Ref<NSObject> readValue(foundation::StringArg domain, foundation::StringArg key);

// Stores `value` under `key` (null removes the key), making the preferences folder if it is
// missing. False, with a line in the system log saying why, for an invalid domain, an empty key,
// a value a property list cannot hold, or a failed write.
bool storeValue(foundation::StringArg domain, foundation::StringArg key, id value);

// Applies several changes in one read-change-write (a null value removes its key).
bool storeValues(foundation::StringArg domain, const NSDictionary::Storage& changes);

} // namespace preferences
