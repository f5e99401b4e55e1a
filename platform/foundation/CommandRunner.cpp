#include "platform/foundation/CommandRunner.h"

#include "platform/foundation/SystemLog.h"

#include <utility>

namespace foundation {

namespace {
CommandHandler& installedHandler() {
    static auto* handler = new CommandHandler; // for the life of the process
    return *handler;
}
} // namespace

int runCommand(const std::string& command) {
    // A copy: the handler may replace itself while it runs.
    CommandHandler handler = installedHandler();
    if (!handler) {
        SystemLog::shared().write("command refused (no command handler): " + command);
        return kCommandRefused;
    }
    return handler(command);
}

CommandHandler setCommandHandler(CommandHandler handler) {
    return std::exchange(installedHandler(), std::move(handler));
}

} // namespace foundation
