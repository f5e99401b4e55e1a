/*
 * Collects bytes from a descriptor into lines. nextLine reads only when no finished line is
 * queued, and text without its newline waits in partial_ for a later call.
 */
#include "device/sim/Console.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace sim {

void Console::readAvailable() {
    while (open_) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, 0);
        if (ready <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return;
        char buffer[4096];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        // End of input and a read error end alike: the console closes, and a last line without a
        // newline is still handed out.
        if (n <= 0) {
            open_ = false;
            if (!partial_.empty()) lines_.push_back(std::move(partial_));
            partial_.clear();
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                lines_.push_back(std::move(partial_));
                partial_.clear();
            } else if (buffer[i] != '\r') {
                partial_ += buffer[i];
            }
        }
    }
}

std::optional<std::string> Console::nextLine() {
    if (lines_.empty()) readAvailable();
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

} // namespace sim
