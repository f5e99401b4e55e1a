// The system log: short lines, each stamped with the run loop's clock, kept in memory for the
// device and tests, appended to the device's log file "/var/log/syslog" under the device root, and
// echoed to standard error when asked. There are no levels.
//
// Memory keeps the last `capacity()` lines only (10 000 unless the device sets another number), as
// a phone's log does: a host that runs for weeks logs at a steady cost. The file and the echo get
// every line.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace foundation {

struct LogLine {
    double time; // clock seconds
    std::string text;
};

class SystemLog {
public:
    static constexpr std::size_t kDefaultCapacity = 10000;

    static SystemLog& shared();

    void write(const std::string& text);
    // The kept lines, oldest first.
    [[nodiscard]] const std::deque<LogLine>& lines() const { return lines_; }
    // How many lines were let go to keep within the capacity since the last `clear`.
    [[nodiscard]] std::size_t droppedLines() const { return dropped_; }
    void clear() {
        lines_.clear();
        dropped_ = 0;
    }
    [[nodiscard]] std::size_t capacity() const { return capacity_; }
    // At least one line; a smaller capacity lets the oldest lines go at once.
    void setCapacity(std::size_t lines);
    void setEchoToStandardError(bool echo) { echo_ = echo; }
    // The log file is written only when the device asks (it names the root first).
    void setWritesFile(bool writes) { writesFile_ = writes; }

private:
    void trim();

    std::deque<LogLine> lines_;
    std::size_t capacity_ = kDefaultCapacity;
    std::size_t dropped_ = 0;
    bool echo_ = false;
    bool writesFile_ = false;
};

} // namespace foundation
