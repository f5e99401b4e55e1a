/*
 * Keeps stamped lines in a bounded queue and optionally passes each one on to standard error and
 * the log file. `write` stores first and formats after, so a line stays in memory even when the
 * file cannot be written.
 */
#include "platform/foundation/SystemLog.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UtcTime.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace foundation {

SystemLog& SystemLog::shared() {
    // Never deleted, so code that logs while the program exits still finds a live object.
    static auto* log = new SystemLog;
    return *log;
}

void SystemLog::setCapacity(std::size_t lines) {
    // Zero becomes 1, so the line just written survives `trim`.
    capacity_ = std::max<std::size_t>(lines, 1);
    trim();
}

void SystemLog::trim() {
    while (lines_.size() > capacity_) {
        lines_.pop_front();
        ++dropped_;
    }
}

void SystemLog::write(const std::string& text) {
    double t = NSRunLoop::mainRunLoop()->now();
    lines_.push_back({t, text});
    trim();
    if (!echo_ && !writesFile_) return;
    std::time_t secs = static_cast<std::time_t>(t);
    const std::tm tm = utcParts(secs).value_or(std::tm{});
    char stamp[40];
    // The fraction is cut, not rounded: 12.3456 gives .345.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>((t - static_cast<double>(secs)) * 1000));
    if (echo_) std::fprintf(stderr, "%s %s\n", stamp, text.c_str());
    if (writesFile_) {
        auto path = DeviceRoot::resolve("/var/log/syslog");
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream(path, std::ios::app) << stamp << ' ' << text << '\n';
    }
}

} // namespace foundation
