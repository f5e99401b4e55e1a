#include "device/sim/Signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sim {

namespace {

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free atomics");
int g_wake[2] = {-1, -1};

// Only what is safe in a handler: a lock-free atomic and write(2), errno kept.
void onTermination(int signal) {
    int expected = 0;
    g_signal.compare_exchange_strong(expected, signal);
    const int saved = errno;
    if (g_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
    }
    errno = saved;
}

} // namespace

void catchTerminationSignals() {
    if (g_wake[0] >= 0) return;
    if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    // Interrupted calls are restarted (the program's own waits look at the signal); a second
    // signal of the kind gets the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int terminationSignal() {
    return g_signal.load();
}

void endIfSignalled() {
    if (const int signal = g_signal.load()) throw Interrupted{signal};
}

int terminationWakeFd() {
    return g_wake[0];
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "a signal";
    }
}

} // namespace sim
