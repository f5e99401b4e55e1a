/*
 * Flushes a file or folder by opening its path briefly and repeating fsync while signals interrupt
 * it.
 */
#include "platform/foundation/Durable.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation::durable {

bool syncDescriptor(int fd) {
    for (;;) {
        if (::fsync(fd) == 0) return true;
        if (errno != EINTR) return false;
    }
}

namespace {

bool syncOpened(const std::filesystem::path& path, int flags) {
    // The parent of a bare name such as "a.txt" is empty and means the current folder.
    const int fd = ::open(path.empty() ? "." : path.c_str(), flags | O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == EISDIR;
    const bool ok = syncDescriptor(fd);
    // close may overwrite the errno that fsync left.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

} // namespace

bool syncFile(const std::filesystem::path& hostPath) {
    struct stat st {};
    if (::lstat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    // If the entry is replaced after lstat, a link is refused and a FIFO cannot block the open.
    return syncOpened(hostPath, O_NOFOLLOW | O_NONBLOCK);
}

bool syncFolder(const std::filesystem::path& hostFolder) {
    return syncOpened(hostFolder, O_DIRECTORY);
}

bool syncParent(const std::filesystem::path& hostPath) {
    return syncFolder(hostPath.parent_path());
}

} // namespace foundation::durable
