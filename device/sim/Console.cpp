/*
 * Turns bytes from a descriptor into queued lines. nextLine() polls only when the queue is empty,
 * bytes of an unfinished line gather in partial_ across calls, and endLine() moves them to the
 * queue. Lines queued before the input ended are still handed out afterwards.
 */
#include "device/sim/Console.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace sim {

void Console::endLine() {
    lines_.push_back({std::move(partial_), partialTooLong_});
    // The move leaves the string's content unspecified; this makes sure the next line starts
    // empty.
    partial_.clear();
    partialTooLong_ = false;
}

void Console::readAvailable() {
    // Only until a whole line waits: a flood of input stays in the pipe, not in memory.
    while (open_ && lines_.empty()) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, 0);
        // A hang-up or error counts as ready, so that read() can report the end.
        if (ready <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return;
        char buffer[4096];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n <= 0) {
            open_ = false;
            // A last line without a newline still counts.
            if (!partial_.empty() || partialTooLong_) endLine();
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                endLine();
            } else if (buffer[i] != '\r' && !partialTooLong_) {
                // A line of exactly 65536 bytes is kept; one byte more drops it.
                if (partial_.size() == kMaxLineBytes) {
                    partialTooLong_ = true;
                    std::string().swap(partial_); // its memory goes too
                } else {
                    partial_ += buffer[i];
                }
            }
        }
    }
}

std::optional<std::string> Console::nextLine() {
    if (lines_.empty()) readAvailable();
    if (lines_.empty()) return std::nullopt;
    Line line = std::move(lines_.front());
    lines_.pop_front();
    lastTooLong_ = line.tooLong;
    return std::move(line.text);
}

} // namespace sim
