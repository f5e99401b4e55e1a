// The system log: short lines, each stamped with the run loop's clock, kept in memory for the
// device and tests, appended to the device's log file "/var/log/syslog" under the device root, and
// echoed to standard error when asked. There are no levels.
#pragma once

#include <string>
#include <vector>

namespace foundation {

struct LogLine {
    double time; // clock seconds
    std::string text;
};

class SystemLog {
public:
    static SystemLog& shared();

    void write(const std::string& text);
    [[nodiscard]] const std::vector<LogLine>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    void setEchoToStandardError(bool echo) { echo_ = echo; }
    // The log file is written only when the device asks (it names the root first).
    void setWritesFile(bool writes) { writesFile_ = writes; }

private:
    std::vector<LogLine> lines_;
    bool echo_ = false;
    bool writesFile_ = false;
};

} // namespace foundation
