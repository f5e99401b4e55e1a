/*
 * Turns a key pressed in the live window into an action, and supplies the texts that explain the
 * keys. readPaneChoices takes the current settings from the preferences file and the possible
 * values from the pane's specifier file; keyAction combines these with the host's state and
 * returns either script text or a kind for the caller to carry out. Nothing here changes the
 * simulator or writes a setting: that happens when the returned script runs. The key table and the
 * tests in keyAction are separate, so a new key has to be added to both.
 */
#include "device/sim/LiveKeys.h"

#include "device/sim/Script.h"
#include "device/sim/SettingsFamily.h"
#include "device/springboard/Springboard.h"
#include "platform/foundation/Foundation.h"

#include <algorithm>

namespace sim {

namespace {

constexpr const char* kPreferences =
    "/var/mobile/Library/Preferences/com.Kestrow.OndalinePreferences.plist";

// A missing file, a missing key and a value that is not a string all give the empty string, so
// callers cannot tell them apart.
std::string stringSetting(NSDictionary* prefs, const char* key) {
    auto* text = prefs ? cast<NSString>(prefs->objectForKey(key)) : nullptr;
    return text ? text->string() : std::string();
}

// A boolean setting as the add-on and the pane read it: a property-list boolean or number, or a
// string ("TRUE", "YES", "1").
bool boolSetting(NSDictionary* prefs, const char* key) {
    // With no file or no such key the value is null and the answer is false, so a setting never
    // written reads as off.
    NSObject* value = prefs ? prefs->objectForKey(key) : nullptr;
    if (auto* number = cast<NSNumber>(value)) return number->boolValue();
    if (auto* text = cast<NSString>(value)) return text->boolValue();
    return false;
}

// The validValues of the specifier file's item whose key is `key`.
std::vector<std::string> listValues(NSDictionary* specifiers, const char* key) {
    std::vector<std::string> values;
    auto* items = specifiers ? cast<NSArray>(specifiers->objectForKey("items")) : nullptr;
    for (std::size_t i = 0; items && i < items->count(); ++i) {
        auto* item = cast<NSDictionary>(items->objectAtIndex(i));
        // Items without a key of their own read as an empty string here and are passed over. The
        // values keep the file's order, which is the order the f and c keys step through.
        if (!item || stringSetting(item, "key") != key) continue;
        auto* valid = cast<NSArray>(item->objectForKey("validValues"));
        for (std::size_t k = 0; valid && k < valid->count(); ++k)
            if (auto* v = cast<NSString>(valid->objectAtIndex(k))) values.push_back(v->string());
    }
    return values;
}

// The entry after `current` in `values`, round to the first; the first when `current` is not
// among them.
std::string nextOf(const std::vector<std::string>& values, const std::string& current) {
    // `values` must not be empty, as front() is used when nothing follows; keyAction checks that
    // first. With A, B, C: B gives C, C wraps to A, and an unknown or empty current value gives A.
    // The iterator is advanced only after the end test has passed.
    auto it = std::find(values.begin(), values.end(), current);
    if (it == values.end() || ++it == values.end()) return values.front();
    return *it;
}

} // namespace

bool visualizerSetting() {
    // Read from the file at each call, so a change made by a script or by the pane shows the next
    // time.
    Ref<NSDictionary> prefs = NSDictionary::dictionaryWithContentsOfFile(kPreferences);
    return boolSetting(prefs.get(), "visualizer");
}

PaneChoices readPaneChoices(SettingsFamily& settings) {
    PaneChoices pane;
    Ref<NSDictionary> prefs = NSDictionary::dictionaryWithContentsOfFile(kPreferences);
    pane.visualizer = boolSetting(prefs.get(), "visualizer");
    pane.form = stringSetting(prefs.get(), "form");
    pane.colour = stringSetting(prefs.get(), "tColor");
    // Without an entry labelled Ondaline, both lists stay empty, and keyAction then answers f and
    // c with a notice instead of a script.
    for (const auto& entry : settings.app.readEntries(false)) {
        if (entry.label != "Ondaline") continue;
        // The pane loads its specifier file by its own name, beside its executable.
        Ref<NSDictionary> specifiers = NSDictionary::dictionaryWithContentsOfFile(
            entry.bundlePath() + "/" + entry.bundle + ".plist");
        pane.forms = listValues(specifiers.get(), "form");
        pane.colours = listValues(specifiers.get(), "tColor");
    }
    return pane;
}

const std::vector<KeyBinding>& keyBindings() {
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference.
    static const std::vector<KeyBinding> keys = {
        {"v", "visualizer on / off", "visualizer on / off, as the pane's On/Off switch (then a respring)"},
        {"f", "next form", "the next form of the pane's Form list (then a respring)"},
        {"c", "next colour", "the next colour of the pane's Colour list (then a respring)"},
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
        {"p", "Settings app", "Settings app with the Ondaline pane (h or Escape goes back)"},
        {"s", "snapshot", "snapshot (a PNG in the current folder)"},
        {"w", "video on / off", "start / stop a video (an MP4 in the current folder)"},
        {"?", "this help (F1)", "this help (also F1)"},
        {"q", "quit (Escape)", "quit (also Escape, outside the Settings app)"},
    };
    return keys;
}

const std::vector<std::string>& firstStepsLines() {
    static const std::vector<std::string> lines = {
        "Turn it on: v (the pane's On/Off switch, then Respring), or p for the pane itself.",
        "Record a memo: with the visualizer on, hold the mouse in the middle third of the "
        "screen, let go and answer Save Recording?",
        "The memo library: drag up from the marker in the bottom-left corner.",
        "The screen darkens after 8 s without activity (--autolock): l lights it.",
    };
    return lines;
}

// Chooses the action from the state passed in, without side effects, and returns no value for a
// key it does not know. `pane` should be freshly read: v, f and c work out the new setting from
// the old one, so a stale copy would repeat the previous step.
std::optional<KeyAction> keyAction(const std::string& key, const springboard::Springboard& host,
                                   const PaneChoices& pane) {
    using Kind = KeyAction::Kind;
    // One action may hold several commands, one to a line, run in the order written; the respring
    // comes last so that it follows the settings it is to bring into effect.
    auto script = [](std::string line) { return KeyAction{Kind::Script, std::move(line)}; };
    if (key == "v") {
        // The pane's On/Off switch: on, or off together with "Only With Music Controls"; then
        // "Respring" in its alert.
        if (pane.visualizer)
            return script("pref visualizer false\npref onlyMusic false\nrespring");
        return script("pref visualizer true\nrespring");
    }
    if (key == "f" || key == "c") {
        const bool form = key == "f";
        const std::vector<std::string>& values = form ? pane.forms : pane.colours;
        // Also keeps nextOf from being called with an empty list.
        if (values.empty())
            return KeyAction{Kind::Notice, std::string("the Ondaline pane is not installed: ") +
                                               (form ? "f" : "c") + " steps through its " +
                                               (form ? "Form" : "Colour") + " list"};
        // The value is quoted so that one containing a space stays a single argument. With colours
        // Red and Blue and Blue current, c wraps round and sets tColor to Red.
        return script(std::string("pref ") + (form ? "form " : "tColor ") +
                      quoteWord(nextOf(values, form ? pane.form : pane.colour)) + "\nrespring");
    }
    if (key == "l") return script("lockbutton");
    if (key == "h") return script("home");
    if (key == "u") return script("unlock");
    if (key == "k") return script("lock");
    if (key == "left" || key == "right") {
        // Before the host has booted, page 1 is assumed, so left asks for page 0 and right for
        // page 2. Left stops at 0, while right has no upper limit here and leaves a page past the
        // last to the page command.
        const std::int64_t page = host.isBooted() ? host.currentPage() : 1;
        const std::int64_t next = key == "left" ? std::max<std::int64_t>(0, page - 1) : page + 1;
        return script("page " + std::to_string(next));
    }
    if (key == "n") return script("notification \"New message: see you at eight?\"");
    // Like the display key below, this names the state wanted, taken from the host at the moment
    // of the key press, rather than sending a toggle.
    if (key == "m") return script(host.isMusicPlaying() ? "music off" : "music on");
    if (key == "d") return script(host.isDisplayOn() ? "display off" : "display on");
    if (key == "r") return script("respring");
    // The kinds from here on carry no script text; the caller acts on the kind alone.
    if (key == "p") return KeyAction{Kind::Settings, {}};
    if (key == "s") return KeyAction{Kind::Snapshot, {}};
    if (key == "w") return KeyAction{Kind::Video, {}};
    if (key == "?" || key == "f1") return KeyAction{Kind::Help, {}};
    // Escape maps to quitting whatever the host shows; its other meaning inside the Settings app
    // is not decided here.
    if (key == "q" || key == "escape") return KeyAction{Kind::Quit, {}};
    return std::nullopt;
}

std::string keyHelpText() {
    std::string text = "Keys:\n";
    for (const KeyBinding& k : keyBindings()) {
        std::string name = k.key;
        // Pads the name to 7 columns so the descriptions line up: "left" gains three spaces.
        // Taking the larger size keeps resize from cutting a longer name short.
        name.resize(std::max<std::size_t>(name.size(), 7), ' ');
        text += "  " + name + k.what + "\n";
    }
    // The 8 s and the first steps are also spelled out in firstStepsLines, so a change to either
    // has to be made in both texts.
    text += "Mouse: press, hold and drag are touches; the wheel turns a picker.\n"
            "Console: type any script command on standard input.\n"
            "First steps:\n"
            "  The visualizer is off at first (the add-on's default): press v, which writes the\n"
            "  setting and resprings as the pane does (or p, then On/Off and Respring).\n"
            "  A memo: with the visualizer on, hold the mouse in the middle third of the screen;\n"
            "  let go and answer \"Save Recording?\" (Yes, Yes With Reminder, No).\n"
            "  The memo library (\"vMemo's\"): drag up from the small marker in the bottom-left\n"
            "  corner.\n"
            "  The lit lock screen darkens after 8 s without activity (--autolock SECONDS|never);\n"
            "  clicks do not wake it: l (the lock button) does.\n";
    return text;
}

} // namespace sim
