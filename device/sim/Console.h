// The live session's console: script commands typed on standard input while the phone runs.
//
// Standard input is read without blocking (poll with no wait, then read what is there), so the
// session's loop stays on the main thread and the phone never waits for a line. Complete lines
// are handed out one at a time; the end of input (a closed pipe, /dev/null) ends the console but
// not the session.
#pragma once

#include <deque>
#include <optional>
#include <string>

namespace sim {

class Console {
public:
    explicit Console(int fd = 0) : fd_(fd) {}

    // The next complete line, if one has arrived.
    std::optional<std::string> nextLine();
    [[nodiscard]] bool open() const { return open_; }
    [[nodiscard]] int fd() const { return fd_; }

private:
    void readAvailable();

    int fd_;
    bool open_ = true;
    std::string partial_;
    std::deque<std::string> lines_;
};

} // namespace sim
