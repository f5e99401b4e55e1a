// The live session's console: script commands typed on standard input while the phone runs.
//
// Standard input is read without blocking (poll with no wait, then read what is there), so the
// session's loop stays on the main thread and the phone never waits for a line. Complete lines
// are handed out one at a time; the end of input (a closed pipe, /dev/null) ends the console but
// not the session. What it holds stays small whatever arrives: input is read only while no whole
// line waits, and a line longer than kMaxLineBytes is not kept: its bytes are dropped up to its
// end, and it is handed out empty with lastLineTooLong() true, for the session to report.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace sim {

class Console {
public:
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

    explicit Console(int fd = 0) : fd_(fd) {}

    // The next complete line, if one has arrived.
    std::optional<std::string> nextLine();
    // The line nextLine() handed out last was longer than kMaxLineBytes (and is empty).
    [[nodiscard]] bool lastLineTooLong() const { return lastTooLong_; }
    [[nodiscard]] bool open() const { return open_; }
    [[nodiscard]] int fd() const { return fd_; }

private:
    void readAvailable();

    void endLine();

    struct Line {
        std::string text;
        bool tooLong = false;
    };
    int fd_;
    bool open_ = true;
    std::string partial_;
    bool partialTooLong_ = false; // the line being read passed the limit: its bytes are dropped
    std::deque<Line> lines_;
    bool lastTooLong_ = false;
};

} // namespace sim
