// `ondaline-sim window`: the live phone. The run loop is on the system clock, the microphone hears
// the capture device (or any other source), the speaker plays through SDL, and the session's one
// loop, on the main thread, does in turn: the window's mouse and key events, the console's lines
// (any script command), the timers that fell due, and a new frame when the screen changed. With
// `--headless` the same loop runs without a window, for measuring what the live pipeline costs:
// the phone, its timers, metering and recordings, a video if one is started; it draws no frames
// for a window that is not there (a video, a snapshot or a contact sheet draws its own).
//
// Startup runs as a script before the loop (the device settings from the options, the boot, the
// optional form and `--script`); an error there ends the session with the script's message and
// exit status 2. Once the loop runs, a console line that fails prints its message and the session
// goes on. Quitting (the q key, `quit`, the window's close button, `--seconds`) completes a video
// that is still being recorded and exits 0; SIGINT and SIGTERM quit the same way and exit 130 and
// 143 (Signals.h).
#pragma once

#include "device/sim/Simulator.h"

#include <string>
#include <vector>

namespace sim {

struct LiveOptions {
    std::vector<double> screen;   // W H [SCALE]; empty: 320 × 568 at 2
    std::string companion;        // absent, disabled or enabled; empty: absent
    std::string wallpaper;        // a PNG
    std::string autolock;         // seconds or "never"; empty: the phone's 8 s
    std::vector<std::string> mic; // the words after `mic` (or "demo [SECONDS]"); empty: device
    std::string root;
    std::string script;
    std::string addon;                        // one more add-on library (--addon)
    std::string package = builtPackagePath(); // installed by the first boot; empty: none
    std::string form; // turn the visualizer on with this form
    bool headless = false;
    double seconds = 0; // quit after this long; 0: run until quit
    int fps = 50;
    foundation::Layout layout = foundation::Layout::Rootful; // the device's layout (--layout)
};

// The keys and the console, for `--help` (LiveStartup.cpp).
std::string liveHelpText();

// The startup script the options stand for (LiveStartup.cpp; exposed for the tests).
std::string liveStartupScript(const LiveOptions& options);

// The session: its main loop and the input of the window and the console (LiveSession.cpp).
int runLive(const LiveOptions& options);

} // namespace sim
