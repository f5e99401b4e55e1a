// NSUserDefaults: an application's own preference domain, kept in memory and written to its file
// (PreferenceDomain.h) by `synchronize`.
//
// `standardUserDefaults()` is the domain of the running application; the app names it once with
// `setStandardDomain` (the Settings app is "com.apple.Preferences"). Values set with `setObject`
// stay in memory until `synchronize`, which writes the changes made since the last one into the
// file in one read-change-write and then reads the file anew, so that values another process
// stored meanwhile are seen. Reading a key first loads the file when nothing is loaded yet.
#pragma once

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSString.h"
#include "platform/runtime/Object.h"

#include <string>

class NSUserDefaults : public NSObject {
    RT_DECLARE_CLASS(NSUserDefaults)
public:
    NSUserDefaults() = default;
    // initWithSuiteName:, the defaults of another domain.
    explicit NSUserDefaults(std::string domain) : domain_(std::move(domain)) {}

    static NSUserDefaults* standardUserDefaults();
    // The application's domain; changes to it drop what the standard defaults had loaded.
    static void setStandardDomain(std::string domain);

    [[nodiscard]] const std::string& domain() const { return domain_; }

    // Borrowed: valid until the next change or synchronize. Null when absent.
    [[nodiscard]] id objectForKey(foundation::StringArg key);
    // As the property-list readers do: a number or a string such as "YES" or "TRUE".
    [[nodiscard]] bool boolForKey(foundation::StringArg key);
    void setObject(id value, foundation::StringArg key); // null removes the key
    void removeObjectForKey(foundation::StringArg key) { setObject(nullptr, key); }

    // Writes the changes made since the last synchronize and reads the domain anew. False when the
    // write failed (the changes stay pending for the next try).
    bool synchronize();
    // Whether changes wait for synchronize.
    [[nodiscard]] bool hasPendingChanges() const { return !pending_.empty(); }

private:
    void loadIfNeeded();

    std::string domain_;
    Ref<NSMutableDictionary> values_; // the file as last read, with the pending changes
    NSDictionary::Storage pending_;   // key and new value (null: removed), in order
};
