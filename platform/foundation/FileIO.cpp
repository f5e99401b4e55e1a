#include "platform/foundation/FileIO.h"

#include "platform/foundation/Durable.h"
#include "platform/foundation/SimulatedDisk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation::file {

namespace {

void setError(int* error, int value) {
    if (error) *error = value;
}

// Writes every byte to the file at `path` (opened as fd); false with errno set when the disk
// refuses some of them (the simulated disk's rules first, SimulatedDisk.h).
bool writeAll(int fd, const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        int refusal = 0;
        const std::size_t allowed = disk::admitBytes(path, bytes.size() - done, &refusal);
        if (allowed == 0) {
            errno = refusal;
            return false;
        }
        ssize_t n = ::write(fd, bytes.data() + done, allowed);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeDirectly(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                   int* error) {
    if (const int refusal = disk::admit(path, disk::Change::Create); refusal != 0) {
        setError(error, refusal);
        errno = refusal;
        return false;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        setError(error, errno);
        return false;
    }
    bool ok = writeAll(fd, path, bytes);
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) setError(error, saved);
    return ok;
}

bool writeAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     int* error) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = path.parent_path();
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // Hidden, in the same folder (so the rename stays on one file system), unique per write.
        std::string name = "." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                           "-" + std::to_string(counter.fetch_add(1));
        temp = folder / name;
        if (const int refusal = disk::admit(temp, disk::Change::Create); refusal != 0) {
            setError(error, refusal);
            errno = refusal;
            return false;
        }
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        setError(error, errno);
        return false;
    }
    // The bytes reach the disk before the name points at them, so that after a power cut the
    // name holds the old content or the new one, never an empty or partial file.
    bool ok = writeAll(fd, temp, bytes) && durable::syncDescriptor(fd);
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok) {
        if (const int refusal = disk::admit(path, disk::Change::Rename); refusal != 0) {
            ok = false;
            saved = refusal;
        } else if (::rename(temp.c_str(), path.c_str()) != 0) {
            ok = false;
            saved = errno;
        }
    }
    if (!ok) {
        (void)disk::admit(temp, disk::Change::Remove); // its bytes come back
        ::unlink(temp.c_str());
        setError(error, saved);
        errno = saved;
        return false;
    }
    // The new name reaches the disk with its folder; the data is already safe in the file, so a
    // folder that cannot be synced (a file system without it) is no failure of the write.
    (void)durable::syncFolder(folder);
    return true;
}

} // namespace

ReadStatus readAll(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                   std::size_t limit, int* error) {
    out.clear();
    // Non-blocking, so that a FIFO planted at the path cannot hang the reader.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        setError(error, errno);
        return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        setError(error, errno);
        ::close(fd);
        return ReadStatus::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStatus::NotRegular;
    }
    if (static_cast<std::uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return ReadStatus::TooLarge;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    std::uint8_t probe[4096]; // bytes beyond the size fstat gave, if the file grew meanwhile
    for (;;) {
        // Once out is full, the probe read either confirms the end by returning 0 or brings extra
        // bytes. A file whose reported size is 0 is read entirely this way.
        const bool intoOut = have < out.size();
        std::uint8_t* dst = intoOut ? out.data() + have : probe;
        const std::size_t room = intoOut ? out.size() - have : sizeof probe;
        ssize_t n = ::read(fd, dst, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            setError(error, errno);
            ::close(fd);
            out.clear();
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        if (!intoOut) out.insert(out.end(), probe, probe + n);
        have += static_cast<std::size_t>(n);
        // Stops a file that keeps growing from filling memory; the overshoot is at most one probe.
        if (have > limit) break;
    }
    ::close(fd);
    // Shortens the buffer when the file shrank after fstat.
    out.resize(have);
    if (have > limit) {
        out.clear();
        return ReadStatus::TooLarge;
    }
    return ReadStatus::Ok;
}

std::optional<TemporaryFile> temporaryFileTarget(std::string_view name) {
    if (name.size() < 2 || name[0] != '.') return std::nullopt;
    name.remove_prefix(1);
    if (name.ends_with(".part") && name.size() > 5)
        return TemporaryFile{std::string(name.substr(0, name.size() - 5)), true};
    // ".tmp-" then the writer's process id, "-", its counter.
    const std::size_t tmp = name.rfind(".tmp-");
    if (tmp == std::string_view::npos || tmp == 0) return std::nullopt;
    const std::string_view suffix = name.substr(tmp + 5);
    const std::size_t dash = suffix.find('-');
    auto digits = [](std::string_view d) {
        return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !digits(suffix.substr(0, dash)) ||
        !digits(suffix.substr(dash + 1)))
        return std::nullopt;
    return TemporaryFile{std::string(name.substr(0, tmp)), false};
}

bool write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, bool atomically,
           int* error) {
    return atomically ? writeAtomically(path, bytes, error) : writeDirectly(path, bytes, error);
}

} // namespace foundation::file
