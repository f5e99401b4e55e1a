// The simulated phone as `ondaline-sim` drives it: the device settings (screen, clock, companion,
// wallpaper, microphone, random seed), the host app, and one method per script command.
//
// Commands that configure the device (screen, clock, companion) take effect at the next boot or
// respring; the others act at once, each as the run-loop turn(s) it takes on the phone.
#pragma once

#include "device/sim/Script.h"
#include "device/springboard/Springboard.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace sim {

struct Options {
    std::filesystem::path root; // the device root (must exist)
    std::string addonPath;      // libOndaline.so
    bool quiet = false;
};

class Simulator {
public:
    explicit Simulator(Options options);
    ~Simulator();

    // Runs one command; a fault in its words or its effect is a ScriptError naming the line.
    void execute(const Command& command);
    void run(const std::vector<Command>& script);

    [[nodiscard]] nlohmann::json state() const;
    void snapshot(const std::filesystem::path& png) const;
    [[nodiscard]] springboard::Springboard& host() { return *host_; }

    // The file name of the add-on next to a program in `bin/`: `<bin>/../lib/libOndaline.so`.
    static std::string defaultAddonPath();

private:
    void configure(const Command& c);
    void microphone(const Command& c);
    void preference(const Command& c);
    void touch(const Command& c);
    void wait(double seconds);
    void requireBooted(const Command& c) const;

    Options options_;
    springboard::Configuration config_;
    std::unique_ptr<springboard::Springboard> host_;
    double bootTime_ = 0;
    CGPoint lastTouch_{0, 0};
};

} // namespace sim
