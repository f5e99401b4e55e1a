/*
 * Holds the setting keys and value names that count as known, and turns a key and value into a
 * warning when nothing reads them. preferenceWarning checks the key first, and only for a known
 * key does it go on to the value. The lists are function-local statics, built at the first call
 * and handed out by reference, so each caller shares one copy.
 */
#include "device/sim/SettingsKeys.h"

#include "device/sim/CommandSyntax.h"

#include <algorithm>

namespace sim {

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Gives a fragment to append to a message, with its own leading space, or nothing when
// nearestChoice finds no close name; callers can therefore add it unconditionally.
std::string suggestion(const std::string& name, const std::vector<std::string>& choices) {
    const std::string near = nearestChoice(name, choices);
    return near.empty() ? "" : " (did you mean '" + near + "'?)";
}

} // namespace

const std::vector<SettingsKey>& settingsKeys() {
    static const std::vector<SettingsKey> keys = {
        {"visualizer", "the add-on and the pane (On/Off)"},
        {"onlyMusic", "the add-on and the pane (Only With Music Controls)"},
        {"form", "the add-on and the pane (Form)"},
        {"tColor", "the add-on and the pane (Colour)"},
        {"visibility", "the add-on and the pane (Visibility)"},
        {"holdGesture", "the add-on and the pane (Hold to Record)"},
    };
    return keys;
}

// The reference is to the same vector at each call, which is what lets preferenceWarning take
// begin() and end() from two separate calls.
const std::vector<std::string>& formNames() {
    static const std::vector<std::string> names = {"bars",  "fullScreen", "circles",
                                                   "shifter", "lotus",    "blade",
                                                   "revolver", "tdA",     "random"};
    return names;
}

const std::vector<std::string>& colourNames() {
    static const std::vector<std::string> names = {
        "blackColor",  "redColor",    "blueColor",  "greenColor",     "yellowColor",
        "magentaColor", "purpleColor", "brownColor", "whiteColor",    "orangeColor",
        "cyanColor",   "tealColor",   "goldColor",  "chartreuseColor", "avgColor"};
    return names;
}

std::string preferenceWarning(const std::string& key, const std::string& value) {
    std::vector<std::string> keys;
    for (const SettingsKey& k : settingsKeys())
        keys.push_back(k.key);
    // An unknown key returns here, so its value is not looked at. The comparison is exact, so a
    // different case counts as unknown.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        if (key == "musicOnly")
            return "'musicOnly' is written among the add-on's defaults but read by nobody: the "
                   "music-only setting is 'onlyMusic'";
        return "'" + key + "' is a settings key that neither the add-on nor the pane reads" +
               suggestion(key, keys) + "; the keys are " + joined(keys);
    }
    // Only "form" and "tColor" have their values checked: `pref visibility xyz` gives no warning.
    if (key == "form" &&
        std::find(formNames().begin(), formNames().end(), value) == formNames().end())
        return "'" + value + "' is not a form the add-on knows" + suggestion(value, formNames()) +
               ": the visualizer shows no form; the forms are " + joined(formNames());
    if (key == "tColor" &&
        std::find(colourNames().begin(), colourNames().end(), value) == colourNames().end())
        return "'" + value + "' is not a colour the add-on knows" +
               suggestion(value, colourNames()) +
               ": the elements keep their last colour (none at first); the colours are " +
               joined(colourNames());
    return {};
}

} // namespace sim
