// The last few property-list files read on this thread, as parsed, with the bytes they were
// parsed from; the reader of property-list files (PropertyList.cpp) asks it before it reads.
//
// Why: the settings file is read fifty times a second and changes rarely, and on a phone or a
// virtual machine every system call is dear. A file that has not changed costs one stat and no
// read or parse; the cache is never stale. A kept file counts as unchanged when a stat finds the
// same file (device, inode, size, and the modification and change times to the nanosecond) and
// the file had settled before it was read. Settled: its change time lay well before the clock
// reading taken just before the stat that preceded the read. The kernel stamps a write with a
// clock that moves in ticks of a few milliseconds, so a file rewritten in place, to the same
// size, within the tick of an earlier write can carry the same times as before; a write after a
// read of a settled file cannot, as its stamp comes from a later tick than the file's old one.
// (A file that had not settled is read again at the next look, and is settled a few reads on.)
// When a file is read again, bytes that are what was kept are not parsed again. Only the root
// container is made afresh for each read, since a mutable one may be changed by its reader; what
// it holds is immutable and shared. Each thread keeps its own, as reference counts are not
// atomic. Files over kLargest bytes are never kept. Entries are found by the phone path as the
// reader names it, in the device root of the time, and keep its host path: the path is not
// resolved again at every read.
#pragma once

#include "platform/runtime/Object.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace foundation::plist {

class ParsedFileCache {
public:
    static constexpr std::size_t kEntries = 8;
    static constexpr std::size_t kLargest = 64 * 1024; // bigger files are not kept

    // How long before the read a file's change time must lie for a later change to be certain
    // to show in its times: many kernel clock ticks. File systems that keep whole seconds only
    // (both times without nanoseconds) get two seconds.
    static constexpr std::int64_t kSettledNanoseconds = 100'000'000;
    static constexpr std::int64_t kSettledNanosecondsCoarse = 2'000'000'000;

    // One look at a file: its host path, its stat, and the clock just before it.
    struct Look {
        const std::string* host = nullptr; // a kept entry's, or `resolved`
        std::string resolved;
        bool found = false; // the stat succeeded on a regular file
        struct stat st {};
        timespec before{};
    };

    struct Entry {
        std::string phonePath, root, host; // the path as read, in that device root; on the host
        std::vector<std::uint8_t> bytes;
        Ref<NSObject> parsed;
        struct stat st {};    // as the look before the read found it
        bool settled = false; // a change after the read shows in the times
    };

    // This thread's cache.
    static ParsedFileCache& forThisThread();

    // The entry kept for a phone path in the current device root; null when none is.
    Entry* find(std::string_view phonePath);
    // Looks at the file (one stat) and gives the kept parse when the file is certainly as it
    // was when read; else null, with `look` (its host path among it) to hand to keep() after
    // reading.
    Ref<NSObject> unchanged(std::string_view phonePath, Look& look);
    void keep(std::string_view phonePath, std::vector<std::uint8_t> bytes, Ref<NSObject> parsed,
              const Look& look);

private:
    Entry entries_[kEntries];
    std::size_t next_ = 0;
};

} // namespace foundation::plist
