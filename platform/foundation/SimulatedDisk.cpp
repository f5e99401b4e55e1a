/*
 * Decides whether changes and byte writes under one host folder may go ahead, from rules held in a
 * single state shared by all threads. Callers ask admit() before changing the folder tree and
 * admitBytes() before writing data; both draw on the same count of free bytes. The setters replace
 * rules under the same mutex and then update a flag that lets an unrestricted disk skip the lock.
 * Until a partition folder is set, no path is restricted.
 */
#include "platform/foundation/SimulatedDisk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace foundation::disk {

namespace {

namespace fs = std::filesystem;

// The mutex guards partition and state; active alone is read without it.
struct Disk {
    std::mutex mutex;
    fs::path partition;
    State state;
    // Whether any rule is set: the common case, an ordinary disk, takes no lock.
    std::atomic<bool> active{false};

    // Call with the mutex held after changing the state. A limit of zero free bytes still counts
    // as a rule, since only the presence of a value is tested.
    void refresh() {
        active = state.freeBytes.has_value() || state.readOnly || state.changesUntilKill != 0;
    }

    // Compares whole path components, so /a/mobile2 is not inside /a/mobile, while the folder
    // itself is. The test is purely textual: ".." is folded away but symbolic links are not
    // followed, and a relative path does not match.
    bool inside(const fs::path& hostPath) const {
        if (partition.empty()) return false;
        const fs::path p = hostPath.lexically_normal();
        auto a = partition.begin(), b = p.begin();
        for (; a != partition.end(); ++a, ++b)
            if (b == p.end() || *a != *b) return false;
        return true;
    }
};

Disk& disk() {
    static auto* d = new Disk; // used from the encoder's threads until the very end
    return *d;
}

// The bytes the entry at the path holds on the disk (all of a folder's files).
std::uint64_t bytesHeld(const fs::path& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link counts as zero bytes, as does a missing
    // entry.
    if (::lstat(path.c_str(), &st) != 0) return 0;
    if (S_ISREG(st.st_mode)) return static_cast<std::uint64_t>(st.st_size);
    if (!S_ISDIR(st.st_mode)) return 0;
    std::uint64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            total += static_cast<std::uint64_t>(st.st_size);
    return total;
}

} // namespace

int admit(const fs::path& hostPath, Change change) {
    Disk& d = disk();
    if (!d.active.load(std::memory_order_relaxed)) return 0;
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.inside(hostPath)) return 0;
    // The count drops before the test, so 1 dies on this change and 3 lets two through. Changes
    // refused as read-only are counted too.
    if (d.state.changesUntilKill != 0 && --d.state.changesUntilKill == 0) {
        // As a power cut or SIGKILL would: no destructor, no buffered byte written.
        ::kill(::getpid(), SIGKILL);
        ::_exit(137);
    }
    if (d.state.readOnly) return EROFS;
    // A file truncated, replaced or removed gives its bytes back.
    if (d.state.freeBytes && change != Change::MakeFolder)
        *d.state.freeBytes += bytesHeld(hostPath);
    d.refresh();
    return 0;
}

std::size_t admitBytes(const fs::path& hostPath, std::size_t wanted, int* error) {
    Disk& d = disk();
    if (wanted == 0 || !d.active.load(std::memory_order_relaxed)) return wanted;
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.inside(hostPath)) return wanted;
    // An absent limit does not compare equal to zero, so only a limit that is used up gives
    // ENOSPC; read-only wins over both.
    const int refusal = d.state.readOnly ? EROFS : d.state.freeBytes == 0u ? ENOSPC : 0;
    if (refusal != 0) {
        if (error) *error = refusal;
        return 0;
    }
    if (!d.state.freeBytes) return wanted;
    // With 100 bytes free and 250 wanted, 100 are granted and charged at once, and the next call
    // is refused.
    const std::size_t allowed =
        static_cast<std::size_t>(std::min<std::uint64_t>(*d.state.freeBytes, wanted));
    *d.state.freeBytes -= allowed;
    return allowed;
}

void setPartition(const fs::path& hostFolder) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.partition = fs::absolute(hostFolder).lexically_normal();
    // A trailing slash leaves an empty last component, which inside() would fail to match against
    // any file in the folder.
    if (!d.partition.has_filename()) d.partition = d.partition.parent_path();
}

void setFreeBytes(std::optional<std::uint64_t> bytes) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.state.freeBytes = bytes;
    d.refresh();
}

void setReadOnly(bool readOnly) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.state.readOnly = readOnly;
    d.refresh();
}

void killAtChange(std::uint64_t n) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.state.changesUntilKill = n;
    d.refresh();
}

void reset() {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Clears the rules only; the partition folder stays set.
    d.state = State{};
    d.refresh();
}

State state() {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    // A copy taken under the lock; the kill count in it is what remains, not what was set.
    return d.state;
}

} // namespace foundation::disk
