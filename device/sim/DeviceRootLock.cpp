#include "device/sim/DeviceRootLock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace sim {

namespace {

// The process id the holder wrote, or 0 when it has not written it yet (it writes right after it
// took the lock) or the file holds something else.
long holderOf(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return pid > 0 && end != text && *end == '\n' ? pid : 0;
}

} // namespace

foundation::Expected<DeviceRootLock> DeviceRootLock::take(const std::filesystem::path& root,
                                                          const std::string& shownAs) {
    const std::filesystem::path file = root / kFileName;
    // Never through a link: the lock file is ours, and written.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return foundation::Error{"ondaline-sim: cannot lock the device root " + shownAs + " (" +
                                 file.string() + ": " + std::strerror(errno) + ")"};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            return foundation::Error{"ondaline-sim: cannot lock the device root " + shownAs +
                                     ": " + std::strerror(err)};
        }
        // The holder writes its id right after taking the lock: give it a moment.
        long pid = holderOf(fd);
        for (int i = 0; pid == 0 && i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            pid = holderOf(fd);
        }
        ::close(fd);
        return foundation::Error{"ondaline-sim: the device root " + shownAs + " is in use by " +
                                 (pid > 0 ? "process " + std::to_string(pid)
                                          : std::string("another process"))};
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        const int err = errno;
        ::close(fd);
        return foundation::Error{"ondaline-sim: cannot lock the device root " + shownAs + " (" +
                                 file.string() + ": " + std::strerror(err) + ")"};
    }
    return DeviceRootLock(fd);
}

DeviceRootLock& DeviceRootLock::operator=(DeviceRootLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

DeviceRootLock::~DeviceRootLock() {
    if (fd_ >= 0) ::close(fd_); // the kernel lets go of the lock with the last descriptor
}

} // namespace sim
