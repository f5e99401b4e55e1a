/*
 * Maps a domain name to its file and reads or rewrites that file whole. domainPath yields an empty
 * path for an invalid name, which readDomain turns into an empty dictionary and storeValues into a
 * refusal. readValue and storeValue are one-key forms of these whole-file operations.
 */
#include "platform/preferences/PreferenceDomain.h"

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"

namespace preferences {

namespace {
void log(const std::string& text) {
    foundation::SystemLog::shared().write("preferences: " + text);
}
} // namespace

bool isValidDomain(foundation::StringArg domain) {
    const std::string_view d = domain.view;
    // The NUL test is needed because a C path ends at its first NUL: "a\0b" would open the file
    // "a" and lose the ".plist" ending.
    return !d.empty() && d != "." && d != ".." && d.find('/') == std::string_view::npos &&
           d.find('\0') == std::string_view::npos;
}

std::string domainPath(foundation::StringArg domain) {
    if (!isValidDomain(domain)) return {};
    return std::string(kPreferencesFolder) + "/" + std::string(domain.view) + ".plist";
}

Ref<NSMutableDictionary> readDomain(foundation::StringArg domain) {
    const std::string path = domainPath(domain);
    Ref<NSMutableDictionary> values;
    if (!path.empty()) values = NSMutableDictionary::dictionaryWithContentsOfFile(path);
    // The result is never null; readValue dereferences it unchecked.
    return values ? values : make<NSMutableDictionary>();
}

Ref<NSObject> readValue(foundation::StringArg domain, foundation::StringArg key) {
    // The Ref retains the value before the temporary dictionary is destroyed at the end of the
    // statement.
    return Ref<NSObject>(readDomain(domain)->objectForKey(key));
}

bool storeValue(foundation::StringArg domain, foundation::StringArg key, id value) {
    NSDictionary::Storage change;
    change.push_back({make<NSString>(key.view), Ref<NSObject>(value)});
    return storeValues(domain, change);
}

bool storeValues(foundation::StringArg domain, const NSDictionary::Storage& changes) {
    const std::string path = domainPath(domain);
    if (path.empty()) {
        log("cannot store into the domain \"" + std::string(domain.view) + "\"");
        return false;
    }
    Ref<NSMutableDictionary> values = readDomain(domain);
    for (const NSDictionary::Entry& change : changes) {
        if (!change.key || change.key->view().empty()) {
            log("cannot store a value without a key in " + path);
            // Changes applied so far exist only in memory, so one bad key leaves the file
            // untouched.
            return false;
        }
        values->setObject(change.value.get(), change.key);
    }
    // The phone always has the folder; a device root made by hand may not yet.
    (void)NSFileManager::defaultManager()->createDirectoryAtPath(kPreferencesFolder, true, nullptr,
                                                                 nullptr);
    // A folder that could not be made shows up here as a failed write.
    if (!values->writeToFile(path, true, NSPropertyListFormat::Binary)) {
        log("cannot write " + path);
        return false;
    }
    return true;
}

} // namespace preferences
