// ondaline-sim: runs the simulated phone with the add-on loaded.
//
//   ondaline-sim run SCRIPT [--root DIR] [--keep] [--addon LIB] [--quiet]
//   ondaline-sim demo [--out DIR] [--seconds N] [--fps N] [--quiet]
//   ondaline-sim window [--screen W H [SCALE]] [--companion MODE] [--wallpaper PNG] [--mic SRC]
//                       [--autolock SECONDS|never] [--root DIR] [--script FILE]
//                       [--headless --seconds N]
//
// `run` plays a script headless on the virtual clock (as fast as the CPU allows) and exits 0 when
// the script ran, 2 with `FILE:LINE: message` on a script error, 1 when the device could not be
// set up. `demo` records the built-in demo. `window` is the live phone on the system clock.
#include "device/sim/Demo.h"
#include "device/sim/LiveSession.h"
#include "device/sim/Script.h"
#include "device/sim/Session.h"
#include "device/sim/Simulator.h"

#include "device/render/Renderer.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <iostream>

namespace {

int runScript(const std::string& path, const sim::SessionOptions& options) {
    try {
        auto script = sim::ScriptReader::fromFile(path);
        return sim::runSession(script, options);
    } catch (const sim::ScriptError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"ondaline-sim: the simulated phone with the Ondaline add-on"};
    app.require_subcommand(1);
    app.footer("Examples:\n"
               "  ondaline-sim demo --out out            # record out/demo.mp4 and out/forms.png\n"
               "  ondaline-sim run examples/quickstart.txt\n"
               "  ondaline-sim window --mic tone 440 -20\n"
               "Every script command is listed in the README's USAGE section.");

    sim::SessionOptions session;
    std::string script;
    auto* run = app.add_subcommand("run", "Run a script headless on the virtual clock");
    run->add_option("SCRIPT", script, "The script file")->required();
    run->add_option("--root", session.root, "Device root folder (default: a temporary folder)");
    run->add_flag("--keep", session.keep, "Keep the temporary device root");
    run->add_option("--addon", session.addon, "The add-on library to load");
    run->add_flag("--quiet", session.quiet, "No progress line while a video is recorded");
    run->footer("Exit status: 0 when the script ran, 2 on a script error (FILE:LINE: message),\n"
                "1 when the device could not be set up.\n"
                "Examples:\n"
                "  ondaline-sim run examples/quickstart.txt\n"
                "  ondaline-sim run examples/video.txt --root /tmp/phone --quiet\n"
                "  ondaline-sim run examples/memo.txt --keep   # look at the device's files after");

    sim::DemoOptions demo;
    auto* demoCmd = app.add_subcommand(
        "demo", "Record the built-in demo: all eight forms over synthesized music");
    demoCmd->add_option("--out", demo.outDir, "Folder for demo.mp4 and forms.png")
        ->capture_default_str();
    demoCmd->add_option("--seconds", demo.seconds, "Length of the video")
        ->capture_default_str()
        ->check(CLI::Range(4.0, 600.0));
    demoCmd->add_option("--fps", demo.fps, "Frames per second of the video")
        ->capture_default_str()
        ->check(CLI::Range(1, 120));
    demoCmd->add_flag("--quiet", demo.quiet, "No progress line");
    demoCmd->add_option("--addon", demo.addon, "The add-on library to load");
    demoCmd->footer("Needs no microphone, no file and no network. Prints the paths it wrote.\n"
                    "Examples:\n"
                    "  ondaline-sim demo\n"
                    "  ondaline-sim demo --out /tmp/show --seconds 12 --fps 30");

    sim::LiveOptions live;
    auto* window = app.add_subcommand(
        "window", "The live phone in a window: system clock, microphone, mouse and keys");
    window->add_option("--screen", live.screen, "Screen size in points and scale: W H [SCALE]")
        ->expected(2, 3);
    window->add_option("--companion", live.companion, "absent, disabled or enabled");
    window->add_option("--wallpaper", live.wallpaper, "A PNG for the wallpaper");
    window->add_option("--autolock", live.autolock,
                       "Seconds before the idle lock screen goes dark, or never (default 8)");
    window
        ->add_option("--mic", live.mic,
                     "The microphone: device (default in the window), tone HZ DBFS, noise DBFS,\n"
                     "silence, file PATH [loop], demo [SECONDS]")
        ->expected(1, 3);
    window->add_option("--root", live.root, "Device root folder (default: a temporary folder)");
    window->add_option("--script", live.script, "A script to run once the phone has booted");
    window->add_option("--addon", live.addon, "The add-on library to load");
    window->add_option("--form", live.form, "Turn the visualizer on with this form first");
    window->add_flag("--headless", live.headless,
                     "The same live pipeline without a window (for measuring CPU)");
    window->add_option("--seconds", live.seconds, "Quit after this many seconds")
        ->check(CLI::PositiveNumber);
    window->add_option("--fps", live.fps, "Frames drawn per second")
        ->capture_default_str()
        ->check(CLI::Range(1, 240));
    window->footer(sim::liveHelpText() +
                   "\nExamples:\n"
                   "  ondaline-sim window\n"
                   "  ondaline-sim window --mic file song.m4a loop --form circles\n"
                   "  ondaline-sim window --screen 375 667 2 --companion enabled --script s.txt\n"
                   "  ondaline-sim window --headless --seconds 20 --mic file song.m4a --form bars");

    CLI11_PARSE(app, argc, argv);
    int code = 0;
    if (*run) code = runScript(script, session);
    if (*demoCmd) code = sim::runDemo(demo);
    if (*window) code = sim::runLive(live);
    // Everything that drew or played is gone: let the libraries free their process-wide caches,
    // so that a leak checker sees only real leaks.
    if (SDL_WasInit(0) != 0) SDL_Quit();
    render::releaseProcessCaches();
    return code;
}
