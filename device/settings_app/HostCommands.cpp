/*
 * Answers the shell commands of the phone's apps: a respring becomes a one-shot timer, and other
 * commands are logged and refused. handle() only queues; when the timer fires, its target
 * HostRestartTrigger passes the call to restartHost(), which restarts the host and keeps the
 * result. runQueued() fires that same timer early and returns the kept result, so both ways end in
 * one place.
 */
#include "device/settings_app/HostCommands.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/NativeClass.h"

namespace settings_app {

// The target of the queued timer: hands the firing to its HostCommands.
class HostRestartTrigger : public NSObject {
    RT_DECLARE_CLASS(HostRestartTrigger)
public:
    // Not owned. The HostCommands destructor clears it, so a firing that comes later finds null
    // and does nothing.
    HostCommands* owner = nullptr;

    static void restart(id self, SEL) {
        if (HostCommands* o = static_cast<HostRestartTrigger*>(self)->owner) o->restartHost();
    }
    static void addMethods(Class cls) {
        ui::detail::addNativeMethod(cls, "restartHost", rt::imp(restart), "v@:");
    }
};

UI_DEFINE_CLASS_WITH_METHODS(HostRestartTrigger, NSObject, HostRestartTrigger::addMethods)

namespace {
void log(const std::string& text) {
    foundation::SystemLog::shared().write(text);
}
} // namespace

HostCommands::HostCommands(springboard::Springboard& host) : host_(host) {
    Ref<HostRestartTrigger> trigger = make<HostRestartTrigger>();
    trigger->owner = this;
    trigger_ = trigger;
    previous_ = foundation::setCommandHandler(
        [this](const std::string& command) { return handle(command); });
}

HostCommands::~HostCommands() {
    rt::send(queued_, &NSTimer::invalidate);
    static_cast<HostRestartTrigger*>(trigger_.get())->owner = nullptr;
    (void)foundation::setCommandHandler(std::move(previous_)); // ours is the one handed back
}

int HostCommands::handle(const std::string& command) {
    received_.push_back(command);
    if (command != kRespringCommand) {
        log("command refused: " + command);
        return foundation::kCommandRefused;
    }
    log(std::string(kRespringCommand) + ": the lock-screen host restarts after this turn");
    if (!hasQueued())
        queued_ = NSTimer::scheduledTimerWithTimeInterval(0, trigger_, rt::sel("restartHost"),
                                                          nullptr, false);
    return 0;
}

bool HostCommands::hasQueued() const {
    return queued_ && queued_->isValid();
}

Status HostCommands::runQueued() {
    if (!hasQueued()) return {};
    // A second reference, because restartHost() resets queued_ while this timer is still firing.
    Ref<NSTimer> timer = queued_;
    timer->fire(); // restartHost, then the one-shot timer is spent
    return lastRestart_;
}

void HostCommands::restartHost() {
    // Cleared before the restart, so a respring asked for during it finds nothing queued and gets
    // a timer of its own.
    queued_.reset();
    ++restarts_;
    lastRestart_ = host_.respring();
    if (!lastRestart_.ok())
        log("the lock-screen host did not restart cleanly: " + lastRestart_.error());
}

} // namespace settings_app
