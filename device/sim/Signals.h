// SIGINT and SIGTERM (Ctrl-C, a `kill`) end the phone as `quit` and the end of a script do: a
// video being recorded is completed with its index in front, the host is shut down so that a memo
// being recorded is completed too, a temporary device root is removed, and the program then exits
// 128 + the signal (130, 143).
//
// The handler does nothing but note the signal in an atomic and write a byte to a pipe (so that
// a loop sleeping in poll wakes at once); the program's own thread looks at it between commands
// and between the turns of a wait, and throws Interrupted from there, where ending is safe. The
// handler is installed for one signal only (SA_RESETHAND): a second Ctrl-C while the files are
// being completed ends the program at once, as a kill would (what was recorded still plays).
#pragma once

namespace sim {

// Thrown between commands or turns once a signal asked the program to end. Not a ScriptError:
// nothing was wrong with the script.
struct Interrupted {
    int signal = 0;
};

// Installs the handlers for SIGINT and SIGTERM (once; later calls do nothing).
void catchTerminationSignals();
// The signal that asked the program to end, or 0.
int terminationSignal();
// Throws Interrupted when a signal asked the program to end.
void endIfSignalled();
// A descriptor that becomes readable when a signal arrives (for poll), or -1 before the
// handlers are installed.
int terminationWakeFd();
// The exit status for a signal: 128 + its number.
inline int exitStatusForSignal(int signal) { return 128 + signal; }
// "SIGINT", "SIGTERM".
const char* signalName(int signal);

} // namespace sim
