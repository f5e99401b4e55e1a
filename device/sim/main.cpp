// ondaline-sim: runs the simulated phone with the add-on loaded.
//
//   ondaline-sim run SCRIPT [--root DIR] [--keep] [--package PKG|none] [--addon LIB] [--quiet]
//   ondaline-sim demo [--out DIR] [--seconds N] [--fps N] [--quiet]
//   ondaline-sim install PKG --root DIR [--layout rootful|rootless]
//   ondaline-sim remove PACKAGE --root DIR [--layout rootful|rootless]
//   ondaline-sim packages --root DIR [--layout rootful|rootless]
//   ondaline-sim pane PATH [--out PNG] [--dump JSON] [--screen W H [SCALE]]
//   ondaline-sim window [--screen W H [SCALE]] [--companion MODE] [--wallpaper PNG] [--mic SRC]
//                       [--autolock SECONDS|never] [--root DIR] [--script FILE]
//                       [--headless --seconds N]
//
// `run` plays a script headless on the virtual clock (as fast as the CPU allows) and exits 0 when
// the script ran, 2 with `FILE:LINE: message` on a script error, 1 when the device could not be
// set up. `demo` records the built-in demo. `window` is the live phone on the system clock.
// `install` puts an add-on's package into a device root, as `boot` does with the built one;
// `remove` takes one out again and `packages` lists what the root's package database holds.
// `--layout` (run, window, install) names the phone's system folders: rootful (the default) or
// rootless, under /var/jb.
// The manual page is docs/ondaline-sim.1.
#include "device/sim/Demo.h"
#include "device/sim/LiveSession.h"
#include "device/sim/PanePreview.h"
#include "device/sim/PackageCommands.h"
#include "device/sim/Script.h"
#include "device/sim/Session.h"
#include "device/sim/Signals.h"
#include "device/sim/Simulator.h"

#include "device/render/Renderer.h"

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

// "none" for the package option means no package at all.
std::string packageOption(const std::string& value) {
    return value == "none" ? std::string() : value;
}

// --layout rootful|rootless, the device's layout (rootful unless given).
CLI::Option* addLayoutOption(CLI::App* command, std::string& layout) {
    return command
        ->add_option("--layout", layout,
                     "The phone's layout: rootful (system folders under /Library) or rootless "
                     "(under /var/jb)")
        ->check(CLI::IsMember({"rootful", "rootless"}));
}

// The built package of the layout unless --package was given.
std::string packageFor(const CLI::Option* given, const std::string& value,
                       const std::string& layout) {
    if (given->count() > 0) return packageOption(value);
    return sim::builtPackagePath(
        foundation::parseLayout(layout).value_or(foundation::Layout::Rootful));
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
    std::string runPackage = session.package, runLayout = "rootful";
    auto* runPackageOption =
        run->add_option(
               "--package", runPackage,
               "The add-on's package the first boot installs (a .deb or a staged folder), or "
               "none")
            ->capture_default_str();
    run->add_option("--addon", session.addon,
                    "One more add-on library to load, after those the package installed");
    addLayoutOption(run, runLayout);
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
    std::string livePackage = live.package, liveLayout = "rootful";
    addLayoutOption(window, liveLayout);
    auto* livePackageOption =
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

    std::string installPackage, installRoot, installLayout;
    auto* install = app.add_subcommand(
        "install", "Install an add-on's package (.deb or staged folder) into a device root");
    install->add_option("PKG", installPackage, "The package: a .deb file or a staged folder")
        ->required();
    install->add_option("--root", installRoot, "The device root folder")->required();
    addLayoutOption(install, installLayout);
    install->footer("Puts each file of the package where it says under the device root, as the "
                    "phone's\ninstaller does, and records it in the root's package database; a "
                    "package already\ninstalled is upgraded (its files replaced, those it no "
                    "longer has removed, the\nuser's data kept). `run` and `window` install the "
                    "built Ondaline.deb at the first\nboot. A package for the other layout, one "
                    "above 256 MiB unpacked or 65536 members,\nor one the disk has no room for is "
                    "refused before anything is written.\n"
                    "Exit status: 0 when installed, 1 otherwise.\n"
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
    // remove PACKAGE --root DIR: the package's files go, the user's data stays.
    std::string removeName, removeRoot, removeLayout;
    auto* remove = app.add_subcommand(
        "remove", "Remove an installed package from a device root (the user's data stays)");
    remove->add_option("PACKAGE", removeName, "The package's name, as `packages` lists it")
        ->required();
    remove->add_option("--root", removeRoot, "The device root folder")->required();
    addLayoutOption(remove, removeLayout);
    remove->footer("Removes the files on the package's list and its entry in the package "
                   "database;\nnothing under /var/mobile is ever on a list. After a respring "
                   "the hooking framework\nno longer loads it. --layout defaults to the layout "
                   "whose database the root holds.\nExit status: 0 when removed, 1 otherwise.\n"
                   "Example:\n  ondaline-sim remove com.kestrow.ondaline --root /tmp/phone");

    // packages --root DIR: what the root's package database lists as installed.
    std::string packagesRoot, packagesLayout;
    auto* packages = app.add_subcommand("packages", "List the packages installed in a device root");
    packages->add_option("--root", packagesRoot, "The device root folder")->required();
    addLayoutOption(packages, packagesLayout);
    packages->footer("One line per package, as dpkg -l shows it: ii, name, version, "
                     "architecture, summary.\n--layout defaults to the layout whose database "
                     "the root holds.\nExit status: 0, or 1 when the database cannot be read.\n"
                     "Example:\n  ondaline-sim packages --root /tmp/phone");

    CLI11_PARSE(app, argc, argv);
    session.package = packageFor(runPackageOption, runPackage, runLayout);
    session.layout = foundation::parseLayout(runLayout).value_or(foundation::Layout::Rootful);
    live.package = packageFor(livePackageOption, livePackage, liveLayout);
    live.layout = foundation::parseLayout(liveLayout).value_or(foundation::Layout::Rootful);
    int code = 0;
    // Ctrl-C and SIGTERM end the phone as `quit` does, files completed (exit 130, 143).
    if (*run || *window) sim::catchTerminationSignals();
    if (*install) code = sim::installSubcommand(installPackage, installRoot, installLayout);
    if (*remove) code = sim::removeSubcommand(removeName, removeRoot, removeLayout);
    if (*packages) code = sim::packagesSubcommand(packagesRoot, packagesLayout);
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
