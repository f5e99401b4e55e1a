// The simulated phone's answer to the shell commands its apps run (foundation::runCommand).
//
// The phone's only command anyone runs is the respring, "killall backboardd": killing the
// user-interface server restarts it and the lock-screen host with it. Here that restarts the
// simulated host (springboard::Springboard::respring): every timer and host object goes, the
// add-on is unloaded and loaded again with fresh state, installs its hooks into the new host
// classes and reads the settings anew. Every other command is refused: written to the system log
// and answered with foundation::kCommandRefused. Nothing ever reaches a real shell or process.
//
// The restart never runs inside the call that asked for it: the caller is an app's code (the
// pane's alert delegate), in the middle of a run-loop turn, and the restart destroys run-loop
// timers and host objects. The command only queues it, as a one-shot timer of 0 s, so it runs
// after the current turn: at once when the device calls `runQueued()` after the event that ran
// the command (the Settings app does so after each of its turns, the simulator after each script
// command), or else when the run loop next runs its timers. A second respring asked for while one
// is queued joins it.
#pragma once

#include "device/springboard/Springboard.h"
#include "platform/foundation/CommandRunner.h"
#include "platform/foundation/Expected.h"
#include "platform/foundation/RunLoop.h"

#include <string>
#include <vector>

namespace settings_app {

using foundation::Error;
using foundation::Status;

inline constexpr const char* kRespringCommand = "killall backboardd";

class HostCommands {
public:
    // Installs the handler for `host`; the handler that was installed before comes back when this
    // goes.
    explicit HostCommands(springboard::Springboard& host);
    ~HostCommands();
    HostCommands(const HostCommands&) = delete;
    HostCommands& operator=(const HostCommands&) = delete;

    // Runs a queued restart now (its own run-loop turns) and answers what it reported; nothing to
    // do when none is queued.
    Status runQueued();
    [[nodiscard]] bool hasQueued() const;

    // Every command line handed to the handler, in order, refused ones included.
    [[nodiscard]] const std::vector<std::string>& received() const { return received_; }
    // Restarts carried out so far, and what the latest one reported.
    [[nodiscard]] int restarts() const { return restarts_; }
    [[nodiscard]] const Status& lastRestart() const { return lastRestart_; }

    // Called by the queued timer.
    void restartHost();

private:
    int handle(const std::string& command);

    springboard::Springboard& host_;
    foundation::CommandHandler previous_;
    Ref<NSObject> trigger_; // the timer's target, which calls restartHost
    Ref<NSTimer> queued_;
    std::vector<std::string> received_;
    int restarts_ = 0;
    Status lastRestart_;
};

} // namespace settings_app
