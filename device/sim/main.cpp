// ondaline-sim: runs the simulated phone with the add-on loaded.
//
//   ondaline-sim run SCRIPT [--root DIR] [--keep] [--package PKG|none] [--addon LIB] [--quiet]
//   ondaline-sim demo [--out DIR] [--seconds N] [--fps N] [--quiet]
//   ondaline-sim install PKG --root DIR
//   ondaline-sim pane PATH [--out PNG] [--dump JSON] [--screen W H [SCALE]]
//   ondaline-sim window [--screen W H [SCALE]] [--companion MODE] [--wallpaper PNG] [--mic SRC]
//                       [--autolock SECONDS|never] [--root DIR] [--script FILE]
//                       [--headless --seconds N]
//
// `run` plays a script headless on the virtual clock (as fast as the CPU allows) and exits 0 when
// the script ran, 2 with `FILE:LINE: message` on a script error, 1 when the device could not be
// set up. `demo` records the built-in demo. `window` is the live phone on the system clock.
// `install` puts an add-on's package into a device root, as `boot` does with the built one.
// The manual page is docs/ondaline-sim.1.
#include "device/sim/Demo.h"
#include "device/sim/DeviceRootLock.h"
#include "device/sim/LiveSession.h"
#include "device/sim/PanePreview.h"
#include "device/sim/Script.h"
#include "device/sim/Session.h"
#include "device/sim/Signals.h"
#include "device/sim/Simulator.h"

#include "device/render/Renderer.h"
#include "device/springboard/PackageInstall.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <filesystem>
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

int installInto(const std::string& package, const std::string& root) {
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec) {
        std::cerr << "ondaline-sim install: cannot use '" << root
                  << "' as the device root: " << ec.message() << "; nothing was installed\n";
        return 1;
    }
    auto lock = sim::DeviceRootLock::take(root, root); // not while a phone runs on it
    if (!lock) {
        std::cerr << lock.error() << "; nothing was installed\n";
        return 1;
    }
    springboard::InstalledPackage installed;
    if (auto status = springboard::installPackage(package, root, &installed); !status.ok()) {
        std::cerr << "ondaline-sim install: " << status.error() << '\n';
        return 1;
    }
    std::cout << "installed " << installed.name
              << (installed.version.empty() ? "" : " " + installed.version) << " into " << root
              << ":\n";
    for (const std::string& file : installed.files)
        std::cout << "  " << file << '\n';
    return 0;
}

// "none" for the package option means no package at all.
std::string packageOption(const std::string& value) {
    return value == "none" ? std::string() : value;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"ondaline-sim: the simulated phone with the Ondaline add-on"};
    app.require_subcommand(1);
    app.footer("Examples:\n"
               "  ondaline-sim demo --out out            # record out/demo.mp4 and out/forms.png\n"
               "  ondaline-sim run examples/quickstart.txt\n"
               "  ondaline-sim window --mic tone 440 -20\n"
               "  ondaline-sim install Ondaline.deb --root /tmp/phone\n"
               "Every script command is listed in ondaline-sim(1) (man ondaline-sim).");

    sim::SessionOptions session;
    std::string script;
    auto* run = app.add_subcommand("run", "Run a script headless on the virtual clock");
    run->add_option("SCRIPT", script, "The script file")->required();
    run->add_option("--root", session.root, "Device root folder (default: a temporary folder)");
    run->add_flag("--keep", session.keep, "Keep the temporary device root");
    std::string runPackage = session.package;
    run->add_option("--package", runPackage,
                    "The add-on's package the first boot installs (a .deb or a staged folder), or "
                    "none")
        ->capture_default_str();
    run->add_option("--addon", session.addon,
                    "One more add-on library to load, after those the package installed");
    run->add_flag("--quiet", session.quiet,
                  "Print nothing on success: no progress line, no list of the files written");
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
    demoCmd->add_option("--addon", demo.addon, "One more add-on library to load");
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
    std::string livePackage = live.package;
    window
        ->add_option("--package", livePackage,
                     "The add-on's package the first boot installs, or none")
        ->capture_default_str();
    window->add_option("--addon", live.addon, "One more add-on library to load");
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

    std::string installPackage, installRoot;
    auto* install = app.add_subcommand(
        "install", "Install an add-on's package (.deb or staged folder) into a device root");
    install->add_option("PKG", installPackage, "The package: a .deb file or a staged folder")
        ->required();
    install->add_option("--root", installRoot, "The device root folder")->required();
    install->footer("Puts each file of the package where it says under the device root, as the "
                    "phone's\ninstaller does; `run` and `window` install the built Ondaline.deb "
                    "at the first boot.\nExit status: 0 when installed, 1 otherwise.\n"
                    "Example:\n  ondaline-sim install build/release/lib/ondaline/Ondaline.deb "
                    "--root /tmp/phone");

    // `pane`: a preference pane previewed without a phone (device/sim/PanePreview.h).
    sim::PanePreviewOptions paneOptions;
    auto* paneCmd = app.add_subcommand(
        "pane",
        "Draw a preference pane (a specifier file or a bundle folder) as Settings shows it");
    paneCmd->add_option("PATH", paneOptions.path, "A specifier file or a bundle folder")
        ->required();
    paneCmd->add_option("--out", paneOptions.out, "The PNG to write (default pane.png)");
    paneCmd->add_option("--dump", paneOptions.dump, "A JSON file describing every cell");
    paneCmd
        ->add_option("--screen", paneOptions.screen, "Screen size in points and scale: W H [SCALE]")
        ->expected(2, 3);
    paneCmd->footer("Runs none of the bundle's code: the framework's own list shows its specifier\n"
                    "file with every cell's default. The picture is as tall as the whole list.\n"
                    "Exit status: 0 when drawn, 2 when PATH is not a pane, 1 when a file cannot "
                    "be written.\n"
                    "Example:\n"
                    "  ondaline-sim pane build/dev/lib/OndalinePreferences.bundle --out pane.png");

    CLI11_PARSE(app, argc, argv);
    session.package = packageOption(runPackage);
    live.package = packageOption(livePackage);
    int code = 0;
    // Ctrl-C and SIGTERM end the phone as `quit` does, files completed (exit 130, 143).
    if (*run || *window) sim::catchTerminationSignals();
    if (*install) code = installInto(installPackage, installRoot);
    if (*run) code = runScript(script, session);
    if (*demoCmd) code = sim::runDemo(demo);
    if (*window) code = sim::runLive(live);
    if (*paneCmd) code = sim::runPanePreview(paneOptions);
    // Everything that drew or played is gone: let the libraries free their process-wide caches,
    // so that a leak checker sees only real leaks.
    if (SDL_WasInit(0) != 0) SDL_Quit();
    render::releaseProcessCaches();
    return code;
}
