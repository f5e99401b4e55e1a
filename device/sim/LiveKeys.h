// The live window's keys: what each does, as a script line where it is one, and the help text
// the window shows on `?` or F1.
//
// A key is named by the character it types ("l", "?") or, for keys that type nothing, by a word
// ("left", "right", "f1", "escape"). Keys that change the phone become script lines run exactly
// as the console or a script would run them, so a key and its line do the same thing; the rest
// are the window's own actions.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace springboard {
class Springboard;
}

namespace sim {

struct KeyAction {
    enum class Kind { Script, Snapshot, Video, Settings, Help, Quit };
    Kind kind = Kind::Script;
    std::string line; // the script line, for Kind::Script
};

struct KeyBinding {
    const char* key;
    const char* label; // a few words, for the window's help
    const char* what;  // a line, for --help
};

// The keys in the order the help lists them.
const std::vector<KeyBinding>& keyBindings();

// What `key` does on the phone as it is now (music toggles, pages step from the current page);
// nothing for a key without a binding.
std::optional<KeyAction> keyAction(const std::string& key, const springboard::Springboard& host);

// The help: one line a key.
std::string keyHelpText();

} // namespace sim
