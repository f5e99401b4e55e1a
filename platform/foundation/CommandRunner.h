// The phone's `system` call: runs a shell command line and answers its exit status.
//
// This phone has no shell. What a command does is decided by the device: it installs a handler
// with `setCommandHandler`, which receives the command line and answers the status. Without a
// handler every command is refused: the refusal is written to the system log and the answer is
// kCommandRefused. Nothing here ever starts a process or sends a signal to a real one.
//
// Commands run on the main thread, inside the caller's run-loop turn; a handler that has to do
// something drastic (restarting the host that called it) queues that work for later itself.
#pragma once

#include <functional>
#include <string>

namespace foundation {

// What `runCommand` answers for a command nobody carries out (as `system` answers -1 when it
// cannot run the shell).
inline constexpr int kCommandRefused = -1;

using CommandHandler = std::function<int(const std::string& command)>;

// Runs a command line through the installed handler; see the header comment.
int runCommand(const std::string& command);

// Installs the device's handler (an empty one removes it) and hands back the one it replaces, so
// that a caller can put it back.
CommandHandler setCommandHandler(CommandHandler handler);

} // namespace foundation
