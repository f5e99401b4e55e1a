/*
 * Answers reads from values_, a domain's dictionary in memory, and collects unsaved changes in
 * pending_. Setting a key updates both, so a read sees the change before it is stored.
 * Synchronizing hands only pending_ to the store, then replaces values_ with a fresh read.
 */
#include "platform/preferences/NSUserDefaults.h"

#include "platform/foundation/NSNumber.h"
#include "platform/preferences/PreferenceDomain.h"

#include <algorithm>

RT_DEFINE_CLASS(NSUserDefaults, NSObject)

namespace {
// The Settings app's domain, until the app names its own.
constexpr const char* kDefaultStandardDomain = "com.apple.Preferences";

Ref<NSUserDefaults>& standardStorage() {
    static auto* defaults = new Ref<NSUserDefaults>; // for the life of the process
    return *defaults;
}
} // namespace

NSUserDefaults* NSUserDefaults::standardUserDefaults() {
    Ref<NSUserDefaults>& standard = standardStorage();
    if (!standard) standard = make<NSUserDefaults>(std::string(kDefaultStandardDomain));
    return standard.get();
}

void NSUserDefaults::setStandardDomain(std::string domain) {
    // The old object's pending changes are not carried over, and pointers to it fetched earlier
    // may no longer be valid.
    standardStorage() = make<NSUserDefaults>(std::move(domain));
}

void NSUserDefaults::loadIfNeeded() {
    if (!values_) values_ = preferences::readDomain(domain_);
}

id NSUserDefaults::objectForKey(foundation::StringArg key) {
    loadIfNeeded();
    return values_->objectForKey(key);
}

bool NSUserDefaults::boolForKey(foundation::StringArg key) {
    id value = objectForKey(key);
    if (auto* number = cast<NSNumber>(value)) return number->boolValue();
    if (auto* text = cast<NSString>(value)) return text->boolValue();
    return false;
}

void NSUserDefaults::setObject(id value, foundation::StringArg key) {
    loadIfNeeded();
    values_->setObject(value, key);
    // Keeps one entry per key, ordered by last change: setting A, B, A leaves B, A.
    std::erase_if(pending_,
                  [&](const NSDictionary::Entry& e) { return e.key->view() == key.view; });
    pending_.push_back({make<NSString>(key.view), Ref<NSObject>(value)});
}

bool NSUserDefaults::synchronize() {
    if (!pending_.empty()) {
        // Leaving before the clear and the reload keeps the unsaved values readable and queued.
        if (!preferences::storeValues(domain_, pending_)) return false;
        pending_.clear();
    }
    values_ = preferences::readDomain(domain_);
    return true;
}
