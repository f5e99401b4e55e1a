/*
 * Runs the commands that drive the simulated phone. The constructor sets the process-wide device
 * root, layout and clock, creates the host and registers a handler for each built-in command;
 * run() then checks a whole script before runCommand() passes its commands to those handlers. Some
 * handlers only store configuration for the next boot or respring, while others act at once on the
 * host, the microphone or the preferences file. Gestures and the wait command let time pass
 * through wait(), which also notices termination signals, and state() collects the result as JSON.
 */
#include "device/sim/Simulator.h"

#include "device/sim/SettingsFamily.h"

#include "device/render/Renderer.h"
#include "device/sim/CommandSyntax.h"
#include "device/sim/HostFiles.h"
#include "device/sim/Signals.h"
#include "device/sim/SettingsKeys.h"
#include "device/sim/StateDump.h"
#include "device/sim/Studio.h"
#include "device/springboard/DeviceFolders.h"
#include "device/springboard/PackageInstall.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/engine/CaptureSource.h"
#include "platform/audio/engine/FileSource.h"
#include "platform/audio/engine/LevelScriptSource.h"
#include "platform/audio/engine/NoiseSource.h"
#include "platform/audio/engine/Pcm.h"
#include "platform/audio/engine/SilenceSource.h"
#include "platform/audio/engine/ToneSource.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/Foundation.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/SystemLog.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace sim {

using nlohmann::json;

namespace {

// A path as the phone sees it. It goes through hostPath() before std::filesystem may use it; the
// Foundation calls below take it as it is.
constexpr const char* kPreferences =
    "/var/mobile/Library/Preferences/com.Kestrow.OndalinePreferences.plist";

// Chooses the stored type from how the word was written: true becomes a boolean, 12 a number, and
// 12px a string because strtod stops before its end. Quotes force a string, so "12" in quotes
// stays text. The empty check matters because strtod on an empty word also ends at the terminator
// and would otherwise yield the number 0.
Ref<NSObject> preferenceValue(const Word& w) {
    if (!w.quoted) {
        if (w.text == "true") return NSNumber::numberWithBool(true);
        if (w.text == "false") return NSNumber::numberWithBool(false);
        char* end = nullptr;
        double v = std::strtod(w.text.c_str(), &end);
        if (!w.text.empty() && *end == '\0') return NSNumber::numberWithDouble(v);
    }
    return NSString::stringWithUTF8String(w.text.c_str());
}

std::filesystem::path hostPath(const std::string& phonePath) {
    return foundation::DeviceRoot::resolve(phonePath);
}

// Compares only the eight signature bytes, so a damaged image with a good start passes here and is
// left for the host to refuse. The size test comes first because std::equal reads eight bytes from
// the input without checking its length.
bool isPng(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= sizeof kSignature &&
           std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

} // namespace

// The order counts: the device root, layout and config_ are filled in before the host is built
// from config_, and the host exists before Studio receives *this. The virtual clock starts at the
// computer's current time, which the `clock` command can replace until the phone is booted.
Simulator::Simulator(Options options) : options_(std::move(options)) {
    foundation::DeviceRoot::set(options_.root);
    foundation::DeviceLayout::set(options_.layout);
    config_.deviceRoot = options_.root;
    config_.addonPath = options_.addonPath;
    NSRunLoop::mainRunLoop()->useVirtualClock(static_cast<double>(std::time(nullptr)));
    // Text is measured as the renderer draws it (a caret after a field's text).
    UIFont::setTextMeasurer(render::textAdvance);
    host_ = std::make_unique<springboard::Springboard>(config_);
    studio_ = std::make_unique<Studio>(*this);
    addBuiltInCommands();
}

// Destroys the host in the body, before the destructor of any member runs, so that its teardown
// still finds the other members of the simulator alive, whatever order they are declared in.
Simulator::~Simulator() { host_.reset(); }

// Finds the package relative to the running program and not to the working directory: a program at
// /b/bin/sim and a relative path ../pkg/a.deb give /b/pkg/a.deb. If the link to the program can't
// be read, the bare file name is returned, which is then looked up in the working directory.
std::string builtPackagePath(foundation::Layout layout) {
    const char* relative = layout == foundation::Layout::Rootless
                               ? ONDALINE_ROOTLESS_PACKAGE_FROM_BIN
                               : ONDALINE_PACKAGE_FROM_BIN;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::path(relative).filename().string();
    return (exe.parent_path() / relative).lexically_normal().string();
}

springboard::DeviceTree Simulator::deviceTree() const {
    return {foundation::DeviceRoot::get(), options_.layout};
}

// Creates the device's folders before unpacking into them. Either step can fail with an error tied
// to the command that asked for it, which may be `install` or the boot that installs the package
// by itself.
void Simulator::installPackage(const Command& c, const std::string& package) {
    if (auto status = springboard::makeDeviceFolders(deviceTree()); !status.ok())
        throw c.error(status.error());
    springboard::InstalledPackage installed;
    if (auto status = springboard::installPackage(package, deviceTree(), &installed); !status.ok())
        throw c.error(status.error());
    // Set only after success, so a failed installation leaves the next boot or respring free to
    // try the configured package.
    packageInstalled_ = true;
    auto& log = foundation::SystemLog::shared();
    for (const std::string& warning : installed.warnings)
        log.write(warning);
    // The earlier version decides the wording: none gives "installed", the same one "reinstalled",
    // and any different one "upgraded ... from ... to", even when the new number is lower.
    log.write("dpkg: " +
              (installed.previousVersion.empty()
                   ? "installed " + installed.name + " " + installed.version
               : installed.previousVersion == installed.version
                   ? "reinstalled " + installed.name + " " + installed.version
                   : "upgraded " + installed.name + " from " + installed.previousVersion + " to " +
                         installed.version) +
              " (" + std::to_string(installed.files.size()) + " files)");
}

void Simulator::noteOutput(const std::string& what, const std::string& path) {
    outputs_.push_back(what + " " + path);
}

// Expects a command that commands_.check() has accepted, since the entry found is used without a
// null test. The signal is looked at first, so no further command starts once the program has been
// asked to end.
void Simulator::runCommand(const Command& c) {
    endIfSignalled();
    const CommandEntry* entry = commands_.find(c.name); // there: its words were checked
    if (!entry->run)
        throw c.error("'" + c.name +
                      "' is a command of the live window only (ondaline-sim window, its "
                      "--script and its console); 'run' has no window");
    entry->run(*this, c);
    // The hooks run after each successful command, in the order they were added. A ScriptError
    // from one is raised again through the command, so the message points to the script line that
    // was running; Interrupted is not a ScriptError and passes straight through.
    for (auto& hook : afterCommand_) {
        try {
            hook(*this);
        } catch (const ScriptError& e) { // found while catching up (a video's write error)
            throw c.error(e.what());
        }
    }
    // Reached only when the command and its hooks have all succeeded, so this names the last
    // command that was completed, as "file:line".
    lastCommand_ = c.fileName() + ":" + std::to_string(c.line);
}

// Checks each command before running the first, so that a mistake on the last line is reported
// while the phone is still untouched.
void Simulator::run(const std::vector<Command>& script) {
    for (const Command& c : script) (void)commands_.check(c);
    for (const Command& c : script) runCommand(c);
}

// The same two passes, but reading one command at a time into a single object instead of holding
// the whole script in memory.
void Simulator::run(ScriptReader& script) {
    Command c;
    while (script.next(c)) (void)commands_.check(c);
    // The checking pass has consumed the reader; without going back to the start, the second loop
    // would find nothing to run.
    script.rewind();
    while (script.next(c)) runCommand(c);
}

void Simulator::addCommand(const std::string& name, CommandHandler handler) {
    commands_.setHandler(name, std::move(handler));
}

// Created at the first request and kept, so each caller gets the same Settings app. It holds on to
// the host, which is not replaced while the simulator lives: a respring goes through the existing
// object.
SettingsFamily& Simulator::settings() {
    if (!settings_) settings_ = std::make_unique<SettingsFamily>(*host_);
    return *settings_;
}

void Simulator::addStateContributor(StateContributor contributor) {
    contributors_.push_back(std::move(contributor));
}

void Simulator::addAfterCommand(std::function<void(Simulator&)> hook) {
    afterCommand_.push_back(std::move(hook));
}

void Simulator::requireBooted(const Command& c) const {
    if (!host_->isBooted()) throw c.error("'" + c.name + "' needs a booted phone: run 'boot' first");
}

// Lets the run loop advance by the given number of seconds and throws Interrupted if a signal
// arrives meanwhile, so callers must expect to be left in the middle of a wait.
void Simulator::wait(double seconds) {
    // Turn by turn (on the system clock at most a twentieth of a second at a time), so that
    // SIGINT or SIGTERM ends even a long wait at once (Signals.h).
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    const double end = loop->now() + seconds;
    const bool live = loop->clockKind() == NSRunLoop::ClockKind::System;
    for (;;) {
        endIfSignalled();
        // Each turn stops at the next timer or at the end, whichever is earlier. With the virtual
        // clock, a wait of 1 s and a single timer due after 0.4 s takes two turns, to 0.4 and then
        // to 1. With the system clock, a wait of 0.12 s without timers takes about three, to 0.05,
        // 0.10 and 0.12.
        double until = std::min(end, loop->nextFireDate());
        if (live) until = std::min(until, loop->now() + 0.05);
        loop->runUntil(until);
        // Tested after the turn, so even a wait of 0 runs the loop once and gives timers that are
        // already due their chance.
        if (until >= end) return;
    }
}

// The handlers of the device's own commands.
void Simulator::addBuiltInCommands() {
    // These names share one handler, and configure() tells them apart by c.name. A name added here
    // needs a branch there too, or the command is accepted and does nothing.
    for (const char* name :
         {"screen", "clock", "companion", "seed", "autolock", "idiom", "loglines"})
        addCommand(name, [](Simulator& sim, const Command& c) { sim.configure(c); });
    addCommand("mic", [](Simulator& sim, const Command& c) { sim.microphone(c); });
    for (const char* name : {"pref", "pref-delete", "pref-file"})
        addCommand(name, [](Simulator& sim, const Command& c) { sim.preference(c); });
    addCommand("wallpaper", [](Simulator& sim, const Command& c) {
        // Four words starting with "color" are a colour; anything else is taken as a file path, so
        // a file that is itself named "color" can still be given. The file's content is checked
        // before the host is asked to change anything.
        if (c.size() == 4 && c.text(0) == "color") {
            sim.host_->setWallpaperColor(c.number(1), c.number(2), c.number(3));
            return;
        }
        const std::string unchanged = "the wallpaper is unchanged";
        if (!isPng(readHostFile(c, c.text(0), unchanged)))
            throw c.error("'" + c.text(0) +
                          "' is not a PNG image (wallpaper takes a PNG or "
                          "'color R G B'); " +
                          unchanged);
        if (auto status = sim.host_->setWallpaperImage(c.text(0)); !status.ok())
            throw c.error(status.error() + "; " + unchanged);
    });
    addCommand("install", [](Simulator& sim, const Command& c) {
        sim.installPackage(c, c.text(0));
    });
    for (const char* name : {"boot", "respring"})
        addCommand(name, [](Simulator& sim, const Command& c) { sim.bootOrRespring(c); });
    addCommand("wait", [](Simulator& sim, const Command& c) {
        sim.wait(c.duration(0));
    });
    addCommand("dump", [](Simulator& sim, const Command& c) {
        // Names on the device may hold bytes that are not UTF-8: they show as U+FFFD.
        const std::string text =
            sim.state().dump(2, ' ', false, json::error_handler_t::replace) + '\n';
        writeHostFile(c, c.text(0),
                      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        sim.noteOutput("dump", c.text(0));
    });
    // The device events: they need a running host.
    auto event = [this](const char* name,
                        std::function<void(springboard::Springboard&, const Command&)> body) {
        // The wrapper looks up the host when the command runs and refuses it on a phone that is
        // not booted, so the bodies below can use the host without testing for that themselves.
        addCommand(name, [body = std::move(body)](Simulator& sim, const Command& c) {
            sim.requireBooted(c);
            body(*sim.host_, c);
        });
    };
    event("display", [](springboard::Springboard& host, const Command& c) {
        if (c.text(0) == "on")
            host.displayOn();
        else
            host.displayOff();
    });
    event("lockbutton", [](springboard::Springboard& host, const Command&) { host.lockButton(); });
    event("unlock", [](springboard::Springboard& host, const Command&) { host.unlock(); });
    event("lock", [](springboard::Springboard& host, const Command&) { host.lock(); });
    event("home", [](springboard::Springboard& host, const Command&) { host.home(); });
    event("page", [](springboard::Springboard& host, const Command& c) {
        const long long page = c.integer(0);
        const std::int64_t pages = host.pageCount();
        // With 3 pages the valid numbers are 0 to 2, so `page 5` warns that it moves to page 2 and
        // `page -1` that it moves to page 0. The number is passed on unchanged after the warning,
        // and nothing is said when the host reports no pages.
        if (pages > 0 && (page < 0 || page >= pages))
            c.warn("page " + std::to_string(page) + " does not exist: the lock screen has pages 0 to " +
                   std::to_string(pages - 1) + ", so it moves to page " +
                   std::to_string(page < 0 ? 0 : pages - 1));
        host.setPage(page);
    });
    event("notification",
          [](springboard::Springboard& host, const Command& c) { host.notification(c.rest(0)); });
    event("music", [](springboard::Springboard& host, const Command& c) {
        host.music(c.text(0) == "on");
    });
    // Registered apart from the events above because a gesture needs the simulator as well as the
    // host: it waits between touches and remembers where the last one was.
    for (const char* name : {"touch", "press", "tap", "drag"})
        addCommand(name, [](Simulator& sim, const Command& c) {
            sim.requireBooted(c);
            sim.touch(c);
        });
}

// Handles both commands, as they differ only in the check for a running phone and in the host call
// made at the end.
void Simulator::bootOrRespring(const Command& c) {
    const std::string& n = c.name;
    if (n == "boot" && host_->isBooted()) throw c.error("the phone is already booted");
    // The configured package is installed at the first boot or respring, unless an `install`
    // command has already put one in place. Later resprings skip this, so they don't overwrite
    // what the script installed.
    if (!packageInstalled_ && !options_.package.empty()) {
        std::error_code ec;
        if (!std::filesystem::exists(options_.package, ec))
            throw c.error("the add-on's package '" + options_.package +
                          "' is missing (build the target ondaline-package, or give "
                          "--package PKG or --package none); the phone was not booted");
        installPackage(c, options_.package);
    }
    // Settings gathered by configure() reach the host here, before it starts. This is why a
    // `screen` or `companion` command on a running phone shows its effect only after a respring.
    host_->setConfiguration(config_);
    UIDevice::currentDevice()->setUserInterfaceIdiom(idiom_);
    auto status = n == "boot" ? host_->boot() : host_->respring();
    if (!status.ok())
        throw c.error(status.error() + (host_->isBooted() ? "" : "; the phone is not booted"));
    // Set after a respring too, so the "time" in a dump counts from the latest start of the host
    // and not from the first boot.
    bootTime_ = NSRunLoop::mainRunLoop()->now();
}

// Most branches only store a value for the next boot or respring; `clock`, `loglines` and `seed`
// take effect at once. The parsed words are dereferenced without a test, which relies on the
// script having been checked beforehand.
void Simulator::configure(const Command& c) {
    if (c.name == "screen") {
        const double width = c.number(0), height = c.number(1);
        // Without a third word the scale is 2, so `screen 320 568` means 640 by 1136 pixels. The
        // limit is tested on the pixels, before any of the three values is stored, so a refused
        // command leaves the old screen whole.
        const double scale = c.size() == 3 ? c.number(2) : 2;
        // Cairo draws at most 32767 pixels a side.
        if (width * scale > 32767 || height * scale > 32767)
            throw c.error("the screen must be at most 32767 pixels a side (W or H times SCALE); "
                          "the screen is unchanged");
        config_.screenWidth = width;
        config_.screenHeight = height;
        config_.screenScale = scale;
    } else if (c.name == "clock") {
        if (host_->isBooted()) throw c.error("'clock' sets the start of the clock: use it before 'boot'");
        NSRunLoop::mainRunLoop()->useVirtualClock(*parseIso8601(c.text(0)));
    } else if (c.name == "companion") {
        config_.companion = *companion::parseMode(c.text(0));
    } else if (c.name == "autolock") {
        // "never" is stored as 0 seconds.
        config_.idleSeconds = c.text(0) == "never" ? 0 : c.number(0);
    } else if (c.name == "idiom") {
        idiom_ = c.text(0) == "pad" ? UIUserInterfaceIdiomPad : UIUserInterfaceIdiomPhone;
    } else if (c.name == "loglines") {
        foundation::SystemLog::shared().setCapacity(static_cast<std::size_t>(c.integer(0)));
    } else if (c.name == "seed") {
        foundation::seedRandom(static_cast<std::uint64_t>(c.integer(0)));
    }
}

// Each branch builds and checks the new source before it calls setSource, so a refused command
// leaves the microphone with the source it had. The text passed along is what a dump shows as the
// microphone's "source".
void Simulator::microphone(const Command& c) {
    using namespace audio;
    const std::string& kind = c.text(0);
    auto& mic = AudioDevice::shared().microphone();
    if (kind == "tone") {
        // Only a warning, as the tone can still be produced: at a rate of 44100, for example, a
        // tone of 30000 Hz would be heard as one of 14100 Hz.
        if (c.number(1) > kSampleRate / 2.0)
            c.warn("a tone of " + c.text(1) + " Hz is above half the microphone's sample rate (" +
                   std::to_string(kSampleRate / 2) +
                   " Hz): the samples cannot hold it, and the meter hears an alias of it");
        mic.setSource(std::make_unique<ToneSource>(c.number(1), c.number(2)), "tone " + c.rest(1));
    } else if (kind == "noise") {
        mic.setSource(std::make_unique<NoiseSource>(c.number(1), 1), "noise " + c.rest(1));
    } else if (kind == "silence") {
        mic.setSource(std::make_unique<SilenceSource>(), "silence");
    } else if (kind == "levels") {
        std::vector<LevelStep> steps;
        // Starts at 1 because word 0 is the kind, "levels"; the remaining words are played as
        // steps in the order given.
        for (std::size_t i = 1; i < c.size(); ++i) {
            const LevelStepWord step = *parseLevelStep(c.text(i));
            steps.push_back({step.seconds, step.dbfs});
        }
        mic.setSource(std::make_unique<LevelScriptSource>(std::move(steps)), "levels " + c.rest(1));
    } else if (kind == "file") {
        const bool loop = c.size() == 3;
        const std::string unchanged = "the microphone is unchanged";
        requireRegularFile(c, c.text(1), unchanged);
        std::string problem;
        auto source = std::make_unique<FileSource>(c.text(1), loop,
                                                   [&](const std::string& m) { problem = m; });
        if (!source->usable() && problem.empty()) problem = source->problem();
        // A report of the form "... instead: REASON" is cut down to REASON, 9 being the length of
        // "instead: "; a report without that text is quoted whole.
        if (!problem.empty()) {
            // The source's own report says what it would do live (record silence); here the
            // command is refused instead.
            if (auto cut = problem.find("instead: "); cut != std::string::npos)
                problem = problem.substr(cut + 9);
            throw c.error("'" + c.text(1) + "' does not decode as audio (" + problem + "); " +
                          unchanged);
        }
        mic.setSource(std::move(source), "file " + c.rest(1));
    } else { // device
        const std::string name = c.size() == 2 ? c.text(1) : std::string();
        auto capture = CaptureSource::open(name);
        if (!capture)
            throw c.setupError("no microphone: " + capture.error() +
                               "; choose another source with mic (tone 440 -20, file PATH), or "
                               "a capture device that 'ondaline-sim devices' lists (mic device "
                               "NAME)");
        mic.setSource(std::move(*capture), name.empty() ? "device" : "device " + name);
    }
}

// `pref-file` replaces the whole file, while `pref` and `pref-delete` change one key and keep the
// others.
void Simulator::preference(const Command& c) {
    if (c.name == "pref-file") {
        copyIntoDevice(c, c.text(0), kPreferences);
        return;
    }
    // As the Settings app's preference service writes: read the file (a broken one starts
    // afresh), change one key, write it back as a binary property list.
    Ref<NSMutableDictionary> prefs = NSMutableDictionary::dictionaryWithContentsOfFile(kPreferences);
    if (!prefs) prefs = make<NSMutableDictionary>();
    if (c.name == "pref") {
        // A warning does not stop the write: an unknown key or value is stored as well, so a
        // script can try out what the add-on does with it.
        if (const std::string w = preferenceWarning(c.text(0), c.text(1)); !w.empty())
            c.warn(w + "; written all the same");
        prefs->setObject(preferenceValue(c.words[1]), c.text(0));
    } else {
        prefs->removeObjectForKey(c.text(0));
    }
    // The folder may not exist yet, for instance before the first boot. A failure to create it is
    // not reported here; the result of the write below is what decides.
    std::error_code ec;
    std::filesystem::create_directories(hostPath(kPreferences).parent_path(), ec);
    if (!prefs->writeToFile(kPreferences, true, NSPropertyListFormat::Binary))
        throw c.error("cannot write the preferences file");
}

// Turns the four gesture commands into touch phases on the host. Each one leaves its final point
// in lastTouch_, because `touch up` carries no coordinates and lifts the finger where it was last
// put.
void Simulator::touch(const Command& c) {
    auto at = [&](std::size_t i) { return CGPointMake(c.number(i), c.number(i + 1)); };
    if (c.name == "touch") {
        const std::string& phase = c.text(0);
        if (phase == "up")
            host_->touch(UITouchPhaseEnded, lastTouch_);
        else
            host_->touch(phase == "down" ? UITouchPhaseBegan : UITouchPhaseMoved, at(1));
        if (phase != "up") lastTouch_ = at(1);
    } else if (c.name == "press") {
        double d = c.duration(2);
        host_->touch(UITouchPhaseBegan, at(0));
        wait(d);
        host_->touch(UITouchPhaseEnded, at(0));
        lastTouch_ = at(0);
    } else if (c.name == "tap") {
        host_->touch(UITouchPhaseBegan, at(0));
        wait(0.05);
        host_->touch(UITouchPhaseEnded, at(0));
        lastTouch_ = at(0);
    } else { // drag X1 Y1 X2 Y2 DURATION: a move every tick
        CGPoint from = at(0), to = at(2);
        double d = c.duration(4);
        // At least one step, so that a drag shorter than a tick, or of no duration, neither
        // divides by zero nor skips the move.
        int steps = std::max(1, static_cast<int>(d / kTickSeconds));
        host_->touch(UITouchPhaseBegan, from);
        for (int i = 1; i <= steps; ++i) {
            wait(d / steps);
            // The fraction runs from 1/steps to exactly 1: four steps from x = 0 to x = 100 move
            // to 25, 50, 75 and 100. The last move thus reaches the target before the finger is
            // lifted there.
            double f = static_cast<double>(i) / steps;
            host_->touch(UITouchPhaseMoved,
                         CGPointMake(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f));
        }
        host_->touch(UITouchPhaseEnded, to);
        lastTouch_ = to;
    }
}

// Can be called before boot as well: time and page are then 0, "views" is null and "windows" is
// empty, so a reader of the dump finds the same keys either way.
json Simulator::state() const {
    json j;
    double now = NSRunLoop::mainRunLoop()->now();
    j["time"] = host_->isBooted() ? now - bootTime_ : 0.0;
    CGRect b = UIScreen::mainScreen()->bounds();
    j["screen"] = {{"width", b.size.width}, {"height", b.size.height},
                   {"scale", UIScreen::mainScreen()->scale()}};
    j["display"] = host_->isDisplayOn() ? "on" : "off";
    j["backlight"] = host_->backlightFactor();
    j["page"] = host_->isBooted() ? host_->currentPage() : 0;
    j["locked"] = host_->isLocked();
    // Who the host is to the add-on world: what the hooking framework decides filters against.
    const substrate::Process& identity = springboard::hostIdentity();
    j["host"] = {{"executable", identity.executable},
                 {"bundles", identity.bundleIdentifiers},
                 {"coreFoundationVersion", identity.coreFoundationVersion}};
    IvarNamer namer = [this](UIView* v) { return host_->ivarNameOf(v); };
    j["views"] = host_->isBooted() ? dumpView(host_->window(), namer) : json(nullptr);
    // The windows stacked over the lock screen's (the alert window: its dimming view, the alerts
    // with their labels, fields and buttons), back to front.
    json windows = json::array();
    // The lock screen's own window is left out of this list because it is already under "views".
    if (host_->isBooted())
        for (UIWindow* window : UIWindow::windowsFrom(host_->window()))
            if (window != host_->window()) windows.push_back(dumpView(window, namer));
    j["windows"] = windows;
    j["alerts"] = json::array();
    j["timers"] = dumpTimers();
    json recorders = json::array();
    for (const auto& r : audio::AudioDevice::shared().recorders())
        recorders.push_back({{"path", r.path}, {"recording", r.recording},
                             {"averagePower", r.averagePower}});
    j["recorders"] = recorders;
    // Samples made are those someone listened to; the rest of the timeline was skipped.
    const audio::Microphone& mic = audio::AudioDevice::shared().microphone();
    j["microphone"] = {{"source", mic.sourceDescription()},
                       {"samplesPulled", mic.samplesPulled()},
                       {"samplesMade", mic.samplesMade()}};
    json players = json::array();
    for (const auto& p : audio::AudioDevice::shared().players())
        players.push_back({{"what", p.what}, {"playing", p.playing}, {"duration", p.duration}});
    j["players"] = players;
    j["session"] = dumpSession();
    j["log"] = dumpLog();
    // Contributors run last and receive the whole object, so they can add keys of their own and
    // also replace ones set above.
    for (const auto& contribute : contributors_) contribute(*this, j);
    return j;
}

} // namespace sim
