#include "settings/UnreadablePreferences.h"

#include "settings/Preferences.h"

namespace ondaline {

namespace {
bool unreadableLogged = false; // the file has been unreadable since the line was logged
} // namespace

void notePreferencesRead(bool readable) {
    if (readable) {
        unreadableLogged = false;
        return;
    }
    if (unreadableLogged) return;
    unreadableLogged = true;
    NSLog(kUnreadablePreferencesLog, kPreferencesPath);
}

} // namespace ondaline
