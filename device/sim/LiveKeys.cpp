/*
 * Holds the key table that the help is built from, and separately maps a pressed key to an action.
 * Keys that act on the phone yield a script line chosen from the host's present state, and the
 * others yield a bare kind for the window to carry out. The table and the mapping are not linked,
 * so a new key has to be added to both.
 */
#include "device/sim/LiveKeys.h"

#include "device/springboard/Springboard.h"

#include <algorithm>

namespace sim {

const std::vector<KeyBinding>& keyBindings() {
    static const std::vector<KeyBinding> keys = {
        {"l", "lock button", "lock button (lights or darkens the screen)"},
        {"h", "home button", "home button"},
        {"u", "unlock", "unlock"},
        {"k", "lock", "lock"},
        {"left", "page left", "page left"},
        {"right", "page right", "page right"},
        {"n", "notification", "a notification"},
        {"m", "music controls", "music controls on / off"},
        {"d", "display on / off", "display on / off"},
        {"r", "respring", "respring"},
        {"p", "Settings app", "Settings app with the Ondaline pane"},
        {"s", "snapshot", "snapshot (a PNG in the current folder)"},
        {"v", "video on / off", "start / stop a video (an MP4 in the current folder)"},
        {"?", "this help", "this help (also F1)"},
        {"q", "quit", "quit (also Escape)"},
    };
    return keys;
}

std::optional<KeyAction> keyAction(const std::string& key, const springboard::Springboard& host) {
    using Kind = KeyAction::Kind;
    auto script = [](std::string line) { return KeyAction{Kind::Script, std::move(line)}; };
    if (key == "l") return script("lockbutton");
    if (key == "h") return script("home");
    if (key == "u") return script("unlock");
    if (key == "k") return script("lock");
    // Page 0 is the lowest: from page 1 left gives "page 0", and left again stays there. No upper
    // limit is applied to right here. Before boot the page counts as 1, so right gives "page 2".
    if (key == "left" || key == "right") {
        const std::int64_t page = host.isBooted() ? host.currentPage() : 1;
        const std::int64_t next = key == "left" ? std::max<std::int64_t>(0, page - 1) : page + 1;
        return script("page " + std::to_string(next));
    }
    if (key == "n") return script("notification \"New message: see you at eight?\"");
    // Toggles read the state at the moment of the press, so they stay right when a script has
    // changed it in between.
    if (key == "m") return script(host.isMusicPlaying() ? "music off" : "music on");
    if (key == "d") return script(host.isDisplayOn() ? "display off" : "display on");
    if (key == "r") return script("respring");
    if (key == "p") return KeyAction{Kind::Settings, {}};
    if (key == "s") return KeyAction{Kind::Snapshot, {}};
    if (key == "v") return KeyAction{Kind::Video, {}};
    if (key == "?" || key == "f1") return KeyAction{Kind::Help, {}};
    if (key == "q" || key == "escape") return KeyAction{Kind::Quit, {}};
    return std::nullopt;
}

std::string keyHelpText() {
    std::string text = "Keys:\n";
    for (const KeyBinding& k : keyBindings()) {
        std::string name = k.key;
        // Pads the key to a column of 7, so "left" gets three spaces; the max keeps resize from
        // cutting a longer name.
        name.resize(std::max<std::size_t>(name.size(), 7), ' ');
        text += "  " + name + k.what + "\n";
    }
    text += "Mouse: press, hold and drag are touches; the wheel turns a picker.\n"
            "Console: type any script command on standard input.\n";
    return text;
}

} // namespace sim
