// The live window's startup: the options as the script that runs before the loop, and the help.
#include "device/sim/LiveKeys.h"
#include "device/sim/LiveSession.h"
#include "device/sim/Script.h"

#include <sstream>

namespace sim {

std::string liveHelpText() {
    return keyHelpText() + "The microphone is the capture device unless --mic says otherwise.\n";
}

std::string liveStartupScript(const LiveOptions& o) {
    std::ostringstream s;
    if (!o.screen.empty()) {
        s << "screen";
        for (double v : o.screen)
            s << ' ' << v;
        s << '\n';
    }
    if (!o.companion.empty()) s << "companion " << quoteWord(o.companion) << '\n';
    if (!o.wallpaper.empty()) s << "wallpaper " << quoteWord(o.wallpaper) << '\n';
    if (!o.autolock.empty()) s << "autolock " << quoteWord(o.autolock) << '\n';
    if (o.mic.empty()) {
        s << "mic device\n";
    } else if (o.mic[0] == "demo") {
        s << "mic-demo";
        for (std::size_t i = 1; i < o.mic.size(); ++i)
            s << ' ' << quoteWord(o.mic[i]);
        s << '\n';
    } else {
        // `--mic "tone 440 -20"`, the source as one quoted word, stands for its words.
        std::vector<std::string> words = o.mic;
        if (words.size() == 1 && words[0].find(' ') != std::string::npos) {
            try {
                const std::vector<Command> split = parseScript("mic " + words[0], "--mic");
                if (split.size() == 1) {
                    words.clear();
                    for (const Word& w : split[0].words)
                        words.push_back(w.text);
                }
            } catch (const ScriptError&) {
                // an unbalanced quote: the word stays as given and `mic` reports it
            }
        }
        s << "mic";
        for (const std::string& w : words)
            s << ' ' << quoteWord(w);
        s << '\n';
    }
    s << "boot\n";
    if (!o.form.empty())
        s << "pref visualizer true\npref form " << quoteWord(o.form) << "\nrespring\n";
    return s.str();
}

} // namespace sim
