#include "settings/Preferences.h"
#include "settings/UnreadablePreferences.h"

namespace ondaline {

Ref<NSMutableDictionary> preferences;
Ref<NSMutableDictionary> defaultPrefs;

namespace {
Ref<NSMutableDictionary> makeDefaults() {
    // Exactly these six entries, in this order, every value a string.
    Ref<NSMutableDictionary> d = make<NSMutableDictionary>();
    d->setObject(NSString::stringWithUTF8String("blueColor"), "tColor");
    d->setObject(NSString::stringWithUTF8String(".4"), "visibility");
    d->setObject(NSString::stringWithUTF8String("bars"), "form");
    d->setObject(NSString::stringWithUTF8String("FALSE"), "visualizer");
    d->setObject(NSString::stringWithUTF8String("FALSE"), "musicOnly");
    d->setObject(NSString::stringWithUTF8String("TRUE"), "holdGesture");
    return d;
}
} // namespace

void loadPreferences() {
    // The read itself tells an existing file (read, or kept from the last read when it is
    // unchanged); only when it yields nothing is existence asked, to tell a missing file from
    // one that cannot be parsed. So the tick's load of an unchanged file is one stat.
    preferences = NSMutableDictionary::dictionaryWithContentsOfFile(kPreferencesPath);
    if (preferences || NSFileManager::defaultManager()->fileExistsAtPath(kPreferencesPath)) {
        notePreferencesRead(preferences != nullptr);
        return;
    }
    defaultPrefs = makeDefaults();
    preferences = NSMutableDictionary::dictionaryWithDictionary(defaultPrefs);
    [[maybe_unused]] bool written = preferences->writeToFile(kPreferencesPath, true);
    // A failed write is not reported: the next load finds no file and tries again.
}

static id valueFor(const char* key) {
    return preferences ? preferences->objectForKey(key) : nullptr;
}

bool prefBool(const char* key) { return boolOf(valueFor(key)); }
float prefFloat(const char* key) { return floatOf(valueFor(key)); }
bool prefEquals(const char* key, const char* literal) { return stringEquals(valueFor(key), literal); }

bool boolOf(id value) {
    // The casts tell the two stored shapes apart: a switch written by the pane arrives as a
    // number, a default such as "TRUE" as a string.
    if (auto* n = cast<NSNumber>(value)) return n->boolValue();
    if (auto* s = cast<NSString>(value)) return s->boolValue();
    return false;
}

float floatOf(id value) {
    if (auto* n = cast<NSNumber>(value)) return n->floatValue();
    if (auto* s = cast<NSString>(value)) return s->floatValue();
    return 0.0f;
}

bool stringEquals(id value, const char* literal) {
    // A number fails this cast, so a stored boolean true does not equal the literal "TRUE".
    auto* s = cast<NSString>(value);
    return s && s->string() == literal;
}

} // namespace ondaline
