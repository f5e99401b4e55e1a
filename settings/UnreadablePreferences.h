// One log line for a preferences file that is there but cannot be read (corrupt, not a property
// list of a dictionary, unreadable), instead of one at every load: the animation tick loads the
// settings fifty times a second, and a line a tick would push everything else out of the log. The
// add-on is then off (every setting reads as absent); the line says why. A file that reads again
// ends the spell, so the next failure is logged anew.
#pragma once

namespace ondaline {

inline constexpr const char* kUnreadablePreferencesLog =
    "Preferences unreadable: %s; the settings read as unset until it is fixed";

// Called by every load of an existing file with whether it could be read.
void notePreferencesRead(bool readable);

} // namespace ondaline
