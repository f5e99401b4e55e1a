// The live window's keys: what each does, as a script line where it is one, and the help text
// the window shows on `?` or F1.
//
// A key is named by the character it types ("l", "?") or, for keys that type nothing, by a word
// ("left", "right", "f1", "escape"). Keys that change the phone become script lines run exactly
// as the console or a script would run them, so a key and its line do the same thing; the rest
// are the window's own actions.
//
// Three keys change the add-on's settings the way the Ondaline pane does: `v` turns the
// visualizer on or off (the pane's On/Off switch: the setting, and off also turns "Only With
// Music Controls" off; then the respring its alert offers), `f` and `c` step to the next entry of
// the pane's Form and Colour lists (the setting, then a respring, which the add-on needs to build
// the new form or colour).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace springboard {
class Springboard;
}

namespace sim {

struct SettingsFamily;

struct KeyAction {
    enum class Kind { Script, Snapshot, Video, Settings, Help, Quit, Notice };
    Kind kind = Kind::Script;
    std::string line; // the script line(s), for Kind::Script; the message, for Kind::Notice
};

struct KeyBinding {
    const char* key;
    const char* label; // a few words, for the window's help
    const char* what;  // a line, for --help
};

// The add-on's settings as they are now and the choices of the pane's list cells, for the keys
// that change them.
struct PaneChoices {
    bool visualizer = false;
    std::string form, colour;          // the settings' values ("" when absent)
    std::vector<std::string> forms;    // the pane's Form list, in its order
    std::vector<std::string> colours;  // the pane's Colour list
};

// The settings file and the lists of the installed pane's specifier file (its entry "Ondaline"
// in the Settings app); the lists are empty when the pane is not installed.
PaneChoices readPaneChoices(SettingsFamily& settings);

// The "visualizer" setting, read as the add-on reads it (off when the file or the key is missing).
bool visualizerSetting();

// The keys in the order the help lists them.
const std::vector<KeyBinding>& keyBindings();

// What `key` does on the phone as it is now (music toggles, pages step from the current page,
// v/f/c from the settings); nothing for a key without a binding.
std::optional<KeyAction> keyAction(const std::string& key, const springboard::Springboard& host,
                                   const PaneChoices& pane = {});

// The help: one line a key, then how to turn the visualizer on, record a memo and reach the
// memo library.
std::string keyHelpText();

// What a newcomer looks for (turning it on, recording a memo, the memo library, the auto-lock),
// a paragraph each, for the key panel.
const std::vector<std::string>& firstStepsLines();

} // namespace sim
