// The simulated phone as `ondaline-sim` drives it: the device settings (screen, clock, companion,
// wallpaper, microphone, random seed), the host app, and one method per script command.
//
// Commands that configure the device (screen, clock, companion) take effect at the next boot or
// respring; the others act at once, each as the run-loop turn(s) it takes on the phone.
#pragma once

#include "device/sim/CommandSyntax.h"
#include "device/sim/Script.h"
#include "device/springboard/PackageDatabase.h"
#include "device/springboard/Springboard.h"
#include "platform/foundation/DeviceLayout.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <vector>
#include <memory>
#include <string>

namespace sim {

struct SettingsFamily;
class Studio;

// The add-on's package that the first `boot` installs: "Ondaline.deb" (rootful) or
// "Ondaline-rootless.deb" in the folder `lib/ondaline/` beside the program's `bin/` (in the build
// tree and in an installed tree alike).
std::string builtPackagePath(foundation::Layout layout = foundation::Layout::Rootful);

struct Options {
    std::filesystem::path root; // the device root (must exist)
    std::string addonPath;      // one more add-on library, loaded after the add-on folder's
    bool quiet = false;
    // Installed into the device root by the first `boot`, unless the script ran `install`
    // before; empty: none.
    std::string package = builtPackagePath();
    // Names the system folders (the add-on folder, the Settings app's, the package database).
    foundation::Layout layout = foundation::Layout::Rootful;
};

class Simulator {
public:
    explicit Simulator(Options options);
    ~Simulator();

    // Runs every command, with the after-command hooks after each, once every line's words have
    // been checked: a misfit anywhere fails the script before its first command runs.
    void run(const std::vector<Command>& script);
    // The same for a script read a line at a time (read twice: checked, then run).
    void run(ScriptReader& script);

    // Attaches a handler to its entry of the command table (CommandSyntax.h), which has checked
    // the command's words before the handler runs: the device's own commands are attached by the
    // constructor, the others by files of their own (memos, files, settings, video). A later
    // handler of a name replaces the earlier one (the live window's `clock`).
    void addCommand(const std::string& name, CommandHandler handler);
    // More state for the dump: a part adds its own keys to the object it is given.
    using StateContributor = std::function<void(const Simulator&, nlohmann::json&)>;
    void addStateContributor(StateContributor contributor);
    // Runs after every command (the settings app answering a queued respring, the video
    // exporter catching up with the clock).
    void addAfterCommand(std::function<void(Simulator&)> hook);
    // Advances the virtual clock (or waits, live), running every timer due meanwhile.
    void wait(double seconds);
    [[nodiscard]] const Options& options() const { return options_; }

    [[nodiscard]] nlohmann::json state() const;
    [[nodiscard]] springboard::Springboard& host() { return *host_; }

    // Puts a package (.deb or staged folder) into the device root, with one log line (and one
    // for each warning).
    void installPackage(const Command& c, const std::string& package);
    // The device root and layout, as the package manager takes them.
    [[nodiscard]] springboard::DeviceTree deviceTree() const;
    // A file the script wrote on the host, for the lines `run` prints at the end: "dump out.json".
    void noteOutput(const std::string& what, const std::string& path);
    [[nodiscard]] const std::vector<std::string>& outputs() const { return outputs_; }
    // "FILE:LINE" of the last command that ran, or empty before the first.
    [[nodiscard]] const std::string& lastCommand() const { return lastCommand_; }

    // The phone's Settings app, made on first use.
    SettingsFamily& settings();
    // The simulator's side of the screen: the caption, the video, the contact sheet, the one
    // renderer (Studio.h).
    [[nodiscard]] Studio& studio() { return *studio_; }
    [[nodiscard]] const Studio& studio() const { return *studio_; }

private:
    void addBuiltInCommands();
    void bootOrRespring(const Command& c);
    // Runs one command whose words the table has checked, then the after-command hooks.
    void runCommand(const Command& c);
    void configure(const Command& c);
    void microphone(const Command& c);
    void preference(const Command& c);
    void touch(const Command& c);
    void requireBooted(const Command& c) const;

    Options options_;
    CommandTable commands_;
    std::unique_ptr<Studio> studio_; // goes after host_ (the destructor resets the host first)
    std::vector<StateContributor> contributors_;
    std::vector<std::function<void(Simulator&)>> afterCommand_;
    springboard::Configuration config_;
    std::unique_ptr<springboard::Springboard> host_;
    std::unique_ptr<SettingsFamily> settings_; // after host_: it goes first
    double bootTime_ = 0;
    CGPoint lastTouch_{0, 0};
    bool packageInstalled_ = false;
    UIUserInterfaceIdiom idiom_ = UIUserInterfaceIdiomPhone; // applied at boot and respring
    std::vector<std::string> outputs_;
    std::string lastCommand_;
};

} // namespace sim
