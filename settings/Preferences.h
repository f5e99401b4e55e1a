// The settings store shared with the preference pane: one property-list file, read afresh at
// every use and created with the defaults when it is missing.
//
// The library keeps no copy of the settings and gets no change notification from the pane: every
// routine that needs a setting runs loadPreferences() first (the animation tick does so fifty
// times a second), so a change written by the pane shows at the next read. (The platform's
// property-list reader keeps the last parse of a file that one stat proves unchanged, which makes
// those reads cheap without ever answering stale; see platform/foundation/ParsedFileCache.h.)
// The library writes the file only when it creates it, and then writes every value as a string;
// the pane writes switches as property-list booleans. The readers below accept either form.
#pragma once

#include "platform/foundation/Foundation.h"

namespace ondaline {

inline constexpr const char* kPreferencesPath =
    "/var/mobile/Library/Preferences/com.Kestrow.OndalinePreferences.plist";

// The settings as read by the most recent load; null when the file could not be read.
extern Ref<NSMutableDictionary> preferences;
// The default dictionary, built anew whenever a load creates the file; null until then.
extern Ref<NSMutableDictionary> defaultPrefs;

// Reads the settings file into `preferences`, or creates it with the six defaults when it does not
// exist. An existing file is never merged with the defaults or repaired: one that cannot be parsed
// leaves `preferences` null. The result of the creating write is not examined.
void loadPreferences();

// Lookups by key with the interpretation rules below; an absent key or a null `preferences` gives
// false, 0.0 and "unequal to every string".
bool prefBool(const char* key);
float prefFloat(const char* key);
bool prefEquals(const char* key, const char* literal);

// The interpretation of one stored value, the same everywhere in the library:
// - boolean: a boolean is itself; a number is true when not zero; a string is true when, after
//   leading white space and an optional sign followed by any zeros, its next character is Y, y,
//   T, t or a digit 1 to 9 ("TRUE", "YES", "1" are true; "FALSE", "NO", "0", "" are false);
// - float: a number's value; a string's leading decimal number (".4" is 0.4), else 0.0;
// - string equality: only a string with exactly the same characters (case-sensitive).
bool boolOf(id value);
float floatOf(id value);
bool stringEquals(id value, const char* literal);

} // namespace ondaline
