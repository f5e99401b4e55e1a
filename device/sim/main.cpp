// ondaline-sim: runs the simulated phone with the add-on loaded.
//
//   ondaline-sim run SCRIPT [--root DIR] [--keep] [--package PKG|none] [--addon LIB] [--quiet]
//   ondaline-sim demo [--out DIR] [--seconds N] [--fps N] [--quiet]
//   ondaline-sim install PKG --root DIR [--layout rootful|rootless]
//   ondaline-sim remove PACKAGE --root DIR [--layout rootful|rootless]
//   ondaline-sim packages --root DIR [--layout rootful|rootless]
//   ondaline-sim pane PATH [--out PNG] [--dump JSON] [--screen W H [SCALE]]
//   ondaline-sim devices
//   ondaline-sim window [--screen W H [SCALE]] [--companion MODE] [--wallpaper PNG] [--mic SRC]
//                       [--autolock SECONDS|never] [--root DIR] [--script FILE]
//                       [--headless --seconds N]
//
// `run` plays a script headless on the virtual clock (as fast as the CPU allows); `-` reads it
// from standard input. `demo` records the built-in demo. `window` is the live phone on the system
// clock. `install` puts an add-on's package into a device root, as `boot` does with the built
// one; `remove` takes one out again and `packages` lists what the root's package database holds.
// `--layout` (run, window, install) names the phone's system folders: rootful (the default) or
// rootless, under /var/jb. `pane` draws a preference pane without a phone. `devices` lists the
// audio devices. Every subcommand exits with the same statuses: 0 on success, 1 when the device
// could not be set up (no display, no microphone, a device root it cannot use or another process
// holds), 2 on a usage error (a command line CLI11 refuses: usageError) or a script error
// (`FILE:LINE: message`); 130 and 143 after SIGINT and SIGTERM. The manual page is
// docs/ondaline-sim.1.
#include "device/sim/AudioDevices.h"
#include "device/sim/CommandSyntax.h"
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

#include <algorithm>
#include <cmath>
#include <sstream>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

constexpr const char* kProgram = "ondaline-sim";

// The exit statuses of every subcommand.
constexpr int kSetupFailed = 1;
constexpr int kUsageError = 2;

// ---- The command line's checks, with plain messages ----
// CLI11 prefixes a check's message with the option's name: "--seconds: 'abc' is not a number".

std::string formatNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// A number from `low` to `high` (a whole number when `whole`).
CLI::Validator numberFrom(double low, double high, bool whole = false) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(v))
                return "'" + text + "' is not a" + std::string(whole ? " whole" : "") + " number";
            if (whole && v != std::floor(v)) return "'" + text + "' is not a whole number";
            if (v < low || v > high)
                return text + " is out of range: it must be from " + formatNumber(low) + " to " +
                       formatNumber(high);
            return {};
        },
        "");
}

// A number above 0.
CLI::Validator positiveNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(v))
                return "'" + text + "' is not a number";
            if (!(v > 0)) return text + " is out of range: it must be above 0";
            return {};
        },
        "");
}

// One of the words.
CLI::Validator oneOfWords(std::vector<std::string> words) {
    std::string choices;
    for (const std::string& w : words)
        choices += (choices.empty() ? "" : "|") + w;
    return CLI::Validator(
        [words](std::string& text) -> std::string {
            std::string list;
            for (const std::string& w : words) {
                if (w == text) return {};
                list += (list.empty() ? "" : ", ") + w;
            }
            const std::string near = sim::nearestChoice(text, words);
            return "'" + text + "' is not one of " + list +
                   (near.empty() ? "" : " (did you mean '" + near + "'?)");
        },
        choices);
}

// SECONDS above 0, or "never".
CLI::Validator secondsOrNever() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text == "never") return {};
            std::string copy = text;
            const std::string problem = positiveNumber()(copy);
            return problem.empty() ? problem : problem + ", or never";
        },
        "SECONDS|never");
}

// ---- Usage errors ----

// The subcommand the command line reached, or the program itself.
const CLI::App& reachedCommand(const CLI::App& app) {
    const CLI::App* at = &app;
    for (;;) {
        auto subs = at->get_subcommands();
        if (subs.empty()) return *at;
        at = subs.front();
    }
}

// "ondaline-sim" or "ondaline-sim demo".
std::string commandName(const CLI::App& app, const CLI::App& command) {
    return &command == &app ? kProgram : std::string(kProgram) + " " + command.get_name();
}

// The words after "The following argument(s) was/were not expected: ".
std::vector<std::string> unexpectedArguments(const std::string& message) {
    std::vector<std::string> words;
    const auto colon = message.find(": ");
    if (colon == std::string::npos) return words;
    std::istringstream rest(message.substr(colon + 2));
    for (std::string w; rest >> w;)
        words.push_back(w);
    std::reverse(words.begin(), words.end()); // CLI11 lists them last first
    return words;
}

// What CLI11 refused, said plainly and naming the problem, with the exit status it maps to:
// --help and --version print and succeed (0); every other refusal is a usage error (2).
int usageError(const CLI::App& app, const CLI::Error& e, int argc, char** argv) {
    if (dynamic_cast<const CLI::Success*>(&e)) return app.exit(e); // --help, --version: 0
    const CLI::App& command = reachedCommand(app);
    const std::string name = commandName(app, command);
    std::string message = e.what();
    if (&command == &app) {
        // No subcommand was reached: name what stood in its place.
        std::vector<std::string> subcommands;
        for (const CLI::App* sub : app.get_subcommands({}))
            subcommands.push_back(sub->get_name());
        std::string list;
        for (const std::string& s : subcommands)
            list += (list.empty() ? "" : ", ") + s;
        std::string first, option;
        for (int i = 1; i < argc && first.empty(); ++i)
            (argv[i][0] != '-' ? first : option) = argv[i];
        if (first.empty() && !option.empty()) {
            const std::string near = sim::nearestChoice(
                option.substr(0, option.find('=')), {"--help", "--version", "-h", "-V"});
            message = "unknown option '" + option + "'" +
                      (near.empty() ? "" : " (did you mean '" + near + "'?)") +
                      "; a subcommand comes first: " + list;
        } else if (!first.empty()) {
            const std::string near = sim::nearestChoice(first, subcommands);
            message = "unknown subcommand '" + first + "'" +
                      (near.empty() ? "" : " (did you mean '" + near + "'?)") +
                      "; the subcommands are " + list;
        } else if (dynamic_cast<const CLI::RequiredError*>(&e) ||
                   dynamic_cast<const CLI::RequiresError*>(&e)) {
            message = "a subcommand is needed: " + list;
        }
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        // "--mic: 1 required TEXT missing": say how many values the option takes.
        const std::string option = message.substr(0, message.find(':'));
        if (const CLI::Option* o = command.get_option_no_throw(option)) {
            const int least = o->get_items_expected_min(), most = o->get_items_expected_max();
            message = option + " takes " +
                      (least == most ? std::to_string(least)
                                     : std::to_string(least) + " to " + std::to_string(most)) +
                      (most == 1 ? " value" : " values") + " after it";
        }
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        // Name each unknown option with the nearest one the command has.
        std::vector<std::string> options;
        for (const CLI::Option* o : command.get_options()) {
            for (const std::string& l : o->get_lnames())
                options.push_back("--" + l);
            for (const std::string& s : o->get_snames())
                options.push_back("-" + s);
        }
        std::string said;
        bool afterOption = false; // a word after an unknown option is taken for its value
        for (const std::string& word : unexpectedArguments(message)) {
            if (word.size() > 1 && word[0] == '-') {
                const std::string option = word.substr(0, word.find('='));
                const std::string near = sim::nearestChoice(option, options);
                said += (said.empty() ? "" : "; ") + std::string("unknown option '") + option +
                        "'" + (near.empty() ? "" : " (did you mean '" + near + "'?)");
                afterOption = true;
            } else if (!afterOption) {
                said += (said.empty() ? "" : "; ") + std::string("unexpected argument '") +
                        word + "'";
            } else {
                afterOption = false;
            }
        }
        if (!said.empty()) message = said;
    }
    std::cerr << name << ": " << message << "\n" << name << " --help lists the options\n";
    return kUsageError;
}

int runScript(const std::string& path, const sim::SessionOptions& options) {
    try {
        auto script = path == "-" ? sim::ScriptReader::fromStandardInput()
                                  : sim::ScriptReader::fromFile(path);
        return sim::runSession(script, options);
    } catch (const sim::ScriptError& e) {
        std::cerr << e.what() << '\n';
        return kUsageError;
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
        ->check(oneOfWords({"rootful", "rootless"}));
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
    sim::keepAlsaMessagesQuiet();
    CLI::App app{"ondaline-sim: the simulated phone with the Ondaline add-on", kProgram};
    app.require_subcommand(1);
    app.set_version_flag("-V,--version", std::string(kProgram) + " " + ONDALINE_VERSION);
    app.footer("Examples:\n"
               "  ondaline-sim demo --out out            # record out/demo.mp4 and out/forms.png\n"
               "  ondaline-sim run examples/quickstart.txt\n"
               "  ondaline-sim window --mic tone 440 -20\n"
               "  ondaline-sim install Ondaline.deb --root /tmp/phone\n"
               "  ondaline-sim devices                   # the capture devices for --mic device\n"
               "Every script command is listed in ondaline-sim(1) (man ondaline-sim).\n"
               "Exit status: 0 success, 1 the device could not be set up, 2 a usage or script "
               "error.");

    sim::SessionOptions session;
    std::string script;
    auto* run = app.add_subcommand("run", "Run a script headless on the virtual clock");
    run->add_option("SCRIPT", script, "The script file, or - for standard input")->required();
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
    run->footer("Exit status: 0 when the script ran, 2 on a script error (FILE:LINE: message) or a\n"
                "usage error, 1 when the device could not be set up (its root, a microphone).\n"
                "Outputs go where the script says; a folder on the way is made.\n"
                "Examples:\n"
                "  ondaline-sim run examples/quickstart.txt\n"
                "  ondaline-sim run examples/video.txt --root /tmp/phone --quiet\n"
                "  ondaline-sim run examples/memo.txt --keep   # look at the device's files after\n"
                "  echo 'boot' | ondaline-sim run -");

    sim::DemoOptions demo;
    auto* demoCmd = app.add_subcommand(
        "demo", "Record the built-in demo: all eight forms over synthesized music");
    demoCmd
        ->add_option("--out", demo.outDir,
                     "Folder for demo.mp4 and forms.png, or the video's name (NAME.mp4, with "
                     "NAME-forms.png beside it)")
        ->capture_default_str();
    demoCmd->add_option("--seconds", demo.seconds, "Length of the video, 4 to 600")
        ->capture_default_str()
        ->check(numberFrom(4.0, 600.0));
    demoCmd->add_option("--fps", demo.fps, "Frames per second of the video, 1 to 120")
        ->capture_default_str()
        ->check(numberFrom(1, 120, true));
    demoCmd->add_flag("--quiet", demo.quiet, "No progress line");
    demoCmd->add_option("--addon", demo.addon, "One more add-on library to load");
    demoCmd->footer("Needs no microphone, no file and no network. Prints the paths it wrote.\n"
                    "Examples:\n"
                    "  ondaline-sim demo\n"
                    "  ondaline-sim demo --out /tmp/show --seconds 12 --fps 30\n"
                    "  ondaline-sim demo --out show.mp4     # show.mp4 and show-forms.png");

    sim::LiveOptions live;
    auto* window = app.add_subcommand(
        "window", "The live phone in a window: system clock, microphone, mouse and keys");
    window->add_option("--screen", live.screen, "Screen size in points and scale: W H [SCALE]")
        ->expected(2, 3)
        ->check(positiveNumber());
    window->add_option("--companion", live.companion, "absent, disabled or enabled")
        ->check(oneOfWords({"absent", "disabled", "enabled"}));
    window->add_option("--wallpaper", live.wallpaper, "A PNG for the wallpaper");
    window
        ->add_option("--autolock", live.autolock,
                     "Seconds before the idle lock screen goes dark, or never (default 8)")
        ->check(secondsOrNever());
    window
        ->add_option("--mic", live.mic,
                     "The microphone: device [NAME] (default in the window; ondaline-sim devices\n"
                     "lists the names), tone HZ DBFS, noise DBFS, silence, file PATH [loop],\n"
                     "demo [SECONDS]")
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
        ->check(positiveNumber());
    window->add_option("--fps", live.fps, "Frames drawn per second, 1 to 240")
        ->capture_default_str()
        ->check(numberFrom(1, 240, true));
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
                    "Exit status: 0 when installed, 1 when it could not be, 2 on a usage error.\n"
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

    auto* devices = app.add_subcommand(
        "devices", "List the audio capture and output devices (names for --mic device NAME)");
    devices->footer("The names are SDL2's; the default capture device is the system's (ALSA's "
                    "\"default\",\nor the sound server's). Exit status: 0, or 1 without audio.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::Error& e) {
        return usageError(app, e, argc, argv);
    }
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
    if (*devices) code = sim::listAudioDevices(std::cout, std::cerr);
    // Everything that drew is gone: let the libraries free their process-wide caches, so that a
    // leak checker sees only real leaks. SDL's audio is left to the end of the process: closing
    // its devices waits for them to drain and for its device-watching thread's next poll, about
    // 0.2 s with an ALSA speaker and more on some machines, for sound nobody hears any more; what
    // it holds stays reachable from SDL (and the phone's audio device is never destroyed).
    if (const Uint32 open = SDL_WasInit(0) & ~Uint32{SDL_INIT_AUDIO}; open != 0)
        SDL_QuitSubSystem(open);
    render::releaseProcessCaches();
    return code;
}
