// Programs run as child processes by the benchmarks: wall time, CPU time (user + system, the
// child's own, from wait4) and peak resident memory.
#pragma once

#include <chrono>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace benchsupport {

struct Child {
    double wall = 0;         // seconds
    double cpu = 0;          // user + system seconds
    double peakRssMiB = 0;   // the child's largest resident set
    int status = -1;         // as wait4 gives it
    [[nodiscard]] bool ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Starts `command` with /bin/sh (exec'd, so the child is the program itself).
inline pid_t spawn(const std::string& command) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

inline Child finish(pid_t pid, std::chrono::steady_clock::time_point start) {
    Child c;
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    c.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    c.cpu = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6 +
            double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6;
    c.peakRssMiB = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    c.status = status;
    return c;
}

inline Child runChild(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    return finish(spawn(command), start);
}

} // namespace benchsupport
