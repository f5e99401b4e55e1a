// The add-on's settings as the simulator knows them, for the warnings of `pref` (and so of the
// window's --form): the keys that the add-on or its pane reads, and the names that the "form"
// and "tColor" settings take. A key or a name outside these is written all the same, as the
// phone's preference service would, but nobody reads it, which is worth a warning.
#pragma once

#include <string>
#include <vector>

namespace sim {

struct SettingsKey {
    std::string key;
    std::string readBy; // "the add-on", "the add-on and the pane", ...
};

// The keys, in the order the manual lists them.
const std::vector<SettingsKey>& settingsKeys();
// "bars" ... "tdA", then "random".
const std::vector<std::string>& formNames();
// "blackColor" ... "chartreuseColor", then "avgColor".
const std::vector<std::string>& colourNames();

// The warning for `pref KEY VALUE` (VALUE as given), or "" when the add-on or the pane reads it.
std::string preferenceWarning(const std::string& key, const std::string& value);

} // namespace sim
