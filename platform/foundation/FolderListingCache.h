// The last few folders listed on this thread, as listed; the file manager's folder listings ask it
// before they read the folder.
//
// Why: the add-on's reminder check lists the recordings folder every second for the life of the
// host, a dark screen included, where nothing else happens; reading a folder afresh (open,
// getdents, close) made that second cost more than everything else the phone does in it. The
// cache is never stale: a kept listing is handed out only while the kernel has reported nothing
// that could change it, watched (inotify) from before the folder was read: no entry made, removed
// or moved in the folder, the folder itself not removed or moved, and on each folder above it up
// to the device root (for a folder outside it, up to "/") nothing done to the name that leads
// down to it (a folder further up replaced, a link retargeted) nor to the folder itself. Checking
// that costs one epoll_wait, whatever the folder holds. A folder that cannot be watched is listed
// afresh every time.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace foundation {

class FolderListingCache {
public:
    static constexpr std::size_t kEntries = 8;

    struct Item {
        std::string name;
        bool isDirectory = false;
    };
    // A folder's entries without "." and "..", in the order readdir gives them.
    using Listing = std::vector<Item>;

    // This thread's cache.
    static FolderListingCache& forThisThread();

    FolderListingCache();
    ~FolderListingCache();
    FolderListingCache(const FolderListingCache&) = delete;
    FolderListingCache& operator=(const FolderListingCache&) = delete;

    // The folder's listing, kept or read now; null with `error` set when it cannot be read.
    // The listing stays valid until the next call on this thread.
    // `folder` is a host path; only an absolute and normal one is kept.
    const Listing* list(const std::string& folder, int& error);

    // Folder reads so far (listings not handed out from the cache), for the tests.
    [[nodiscard]] std::size_t reads() const { return reads_; }

private:
    struct Watch {
        int descriptor = -1;
        std::string child; // the name leading down to the listed folder; empty for the folder
    };
    struct Entry {
        std::string path; // empty: unused
        Listing listing;
        std::vector<Watch> watches; // from "/" down to the folder itself
        bool unchanged = false;
    };

    // Watches the folder and every folder above it; false when one cannot be watched.
    bool watch(const std::filesystem::path& folder, std::vector<Watch>& watches);
    // Marks every kept listing the kernel reported about as changed.
    void drainReports();
    // Stops the watches that no kept listing uses.
    void forgetUnused(const std::vector<Watch>& watches);

    int notify_;
    int ready_; // an epoll set holding notify_, -1 without
    Entry entries_[kEntries];
    Listing scratch_; // the last listing that could not be kept
    std::size_t next_ = 0;
    std::size_t reads_ = 0;
};

} // namespace foundation
