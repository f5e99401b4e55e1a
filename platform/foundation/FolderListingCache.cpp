#include "platform/foundation/FolderListingCache.h"

#include "platform/foundation/DeviceRoot.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

// What can change a listing: entries made, removed or moved in a watched folder, the folder
// itself removed or moved. (IN_IGNORED, IN_UNMOUNT and IN_Q_OVERFLOW come without asking.)
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kWatchGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

int readFolder(const std::filesystem::path& folder, FolderListingCache::Listing& listing) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return errno;
    for (;;) {
        errno = 0;
        dirent* e = ::readdir(dir);
        if (!e) break;
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isDirectory = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            isDirectory = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        listing.push_back({std::string(name), isDirectory});
    }
    const int err = errno;
    ::closedir(dir);
    return err;
}

} // namespace

FolderListingCache& FolderListingCache::forThisThread() {
    thread_local FolderListingCache folders;
    return folders;
}

FolderListingCache::FolderListingCache()
    : notify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), ready_(::epoll_create1(EPOLL_CLOEXEC)) {
    epoll_event want{};
    want.events = EPOLLIN;
    if (notify_ >= 0 && ready_ >= 0 && ::epoll_ctl(ready_, EPOLL_CTL_ADD, notify_, &want) != 0) {
        ::close(ready_);
        ready_ = -1;
    }
}

FolderListingCache::~FolderListingCache() {
    if (ready_ >= 0) ::close(ready_);
    if (notify_ >= 0) ::close(notify_);
}

const FolderListingCache::Listing* FolderListingCache::list(const std::string& path,
                                                            int& error) {
    error = 0;
    Entry* kept = nullptr;
    for (Entry& e : entries_)
        if (!e.path.empty() && e.path == path) kept = &e;
    if (kept) {
        drainReports();
        if (kept->unchanged) return &kept->listing;
    }
    // Watched before it is read, so that a change made while it is read is reported.
    std::vector<Watch> watches;
    const bool watched = path.starts_with('/') && watch(path, watches);
    drainReports(); // what happened before the watch began is in the listing
    Listing listing;
    ++reads_;
    error = readFolder(path, listing);
    if (error != 0 || !watched) {
        if (kept) {
            std::vector<Watch> old = std::move(kept->watches);
            *kept = Entry{};
            forgetUnused(old);
        }
        forgetUnused(watches);
        if (error != 0) return nullptr;
        scratch_ = std::move(listing);
        return &scratch_;
    }
    if (!kept) kept = &entries_[next_++ % kEntries];
    std::vector<Watch> old = std::move(kept->watches);
    kept->path = path;
    kept->listing = std::move(listing);
    kept->watches = std::move(watches);
    kept->unchanged = true;
    forgetUnused(old);
    return &kept->listing;
}

bool FolderListingCache::watch(const std::filesystem::path& folder, std::vector<Watch>& watches) {
    if (notify_ < 0) return false;
    // From the top down, so that a folder replaced after its parent is watched is reported. The
    // top is the device root for a folder inside it (what lies above is the host's, and busy:
    // /tmp), else "/"; the top itself is watched for its own removal or move.
    const std::filesystem::path& root = DeviceRoot::get();
    std::filesystem::path at = folder.root_path();
    std::filesystem::path below = folder.relative_path();
    if (!root.empty() && folder.native().starts_with(root.native()) &&
        (folder.native().size() == root.native().size() ||
         folder.native()[root.native().size()] == '/')) {
        at = root;
        below = folder.lexically_relative(root);
    }
    std::vector<std::string> names;
    if (below != ".") { // "." is the top itself
        for (const auto& part : below) {
            if (part == "." || part == "..") return false; // only normal paths are kept
            if (!part.empty()) names.push_back(part.string());
        }
    }
    for (std::size_t i = 0; i <= names.size(); ++i) {
        const int wd = ::inotify_add_watch(notify_, at.c_str(), kEvents);
        if (wd < 0) return false;
        watches.push_back({wd, i < names.size() ? names[i] : std::string()});
        if (i < names.size()) at /= names[i];
    }
    return true;
}

void FolderListingCache::drainReports() {
    // Asking the epoll set whether the queue holds anything is cheaper than reading it empty.
    if (ready_ >= 0) {
        epoll_event got{};
        if (::epoll_wait(ready_, &got, 1, 0) == 0) return;
    }
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(notify_, buffer, sizeof buffer);
        if (n <= 0) return; // nothing more (EAGAIN), or the descriptor failed
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + ev->len);
            const bool everything = (ev->mask & IN_Q_OVERFLOW) != 0;
            for (Entry& e : entries_) {
                if (!e.unchanged) continue;
                for (const Watch& w : e.watches) {
                    if (!everything && w.descriptor != ev->wd) continue;
                    // The folder itself: anything. A folder above: itself, or the name below.
                    if (everything || w.child.empty() || (ev->mask & kWatchGone) != 0 ||
                        (ev->len > 0 && w.child == ev->name))
                        e.unchanged = false;
                }
            }
        }
    }
}

void FolderListingCache::forgetUnused(const std::vector<Watch>& watches) {
    for (const Watch& w : watches) {
        const bool used = std::any_of(std::begin(entries_), std::end(entries_), [&](const Entry& e) {
            return std::any_of(e.watches.begin(), e.watches.end(),
                               [&](const Watch& k) { return k.descriptor == w.descriptor; });
        });
        if (!used) ::inotify_rm_watch(notify_, w.descriptor);
    }
}

} // namespace foundation
