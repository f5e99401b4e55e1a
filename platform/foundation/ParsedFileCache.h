// The last few property-list files read on this thread, as parsed, with the bytes they were
// parsed from; the reader of property-list files (PropertyList.cpp) asks it before it reads.
//
// Why: the settings file is read fifty times a second and changes rarely, and on a phone or a
// virtual machine every system call after a sleep is dear. The cache is never stale. A kept file
// counts as unchanged only when the kernel reported nothing about it (inotify, on its folder,
// watched from before it was read) and a stat finds the same file (device, inode, size and both
// times): the stat alone could miss a rewrite in place within the clock's tick, the watch alone a
// folder further up replaced. Otherwise the file is read again, and its bytes, when they are what
// was kept, are not parsed again. Only the root container is made afresh for each read, since a
// mutable one may be changed by its reader; what it holds is immutable and shared. Each thread
// keeps its own, as reference counts are not atomic. Files over kLargest bytes, links and files
// whose folder cannot be watched are never kept.
#pragma once

#include "platform/runtime/Object.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace foundation::plist {

class ParsedFileCache {
public:
    static constexpr std::size_t kEntries = 8;
    static constexpr std::size_t kLargest = 64 * 1024; // bigger files are not kept

    struct Entry {
        std::string path;
        std::vector<std::uint8_t> bytes;
        Ref<NSObject> parsed;
        int folderWatch = -1;   // -1: not watched
        std::string name;       // within the folder
        bool unchanged = false; // nothing was reported since it was read
        struct stat st {};
    };

    // This thread's cache.
    static ParsedFileCache& forThisThread();

    ParsedFileCache();
    ~ParsedFileCache();
    ParsedFileCache(const ParsedFileCache&) = delete;
    ParsedFileCache& operator=(const ParsedFileCache&) = delete;

    // The entry kept for a host path, whatever its state; null when none is.
    Entry* find(const std::string& path);
    // The kept parse, when the file is certainly as it was when read; else null.
    Ref<NSObject> unchanged(const std::string& path);
    // Watches the file's folder before it is read, so that a change after the read is reported;
    // true when it can be watched (a regular file, not a link).
    bool watchBeforeReading(const std::filesystem::path& path, int& watch, struct stat& st);
    void keep(const std::string& path, std::vector<std::uint8_t> bytes, Ref<NSObject> parsed,
              int watch, const std::string& name, const struct stat& st);

private:
    // Marks every kept file the kernel reported about as changed.
    void drainReports();

    int notify_;
    Entry entries_[kEntries];
    std::size_t next_ = 0;
};

} // namespace foundation::plist
