/*
 * Decides whether a file parsed earlier on this thread may be handed out without being read again.
 * A reader asks `unchanged` first; on null it calls `watchBeforeReading`, reads the file, and
 * passes the watch and the stat on to `keep`. Reports for all watched folders arrive on one
 * descriptor, and `drainReports` turns them into cleared flags, which only a new `keep` sets
 * again.
 */
#include "platform/foundation/ParsedFileCache.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace foundation::plist {

namespace {

constexpr std::uint32_t kFolderEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                        IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_DELETE_SELF |
                                        IN_MOVE_SELF;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

ParsedFileCache& ParsedFileCache::forThisThread() {
    thread_local ParsedFileCache files;
    return files;
}

ParsedFileCache::ParsedFileCache() : notify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

ParsedFileCache::~ParsedFileCache() {
    if (notify_ >= 0) ::close(notify_);
}

ParsedFileCache::Entry* ParsedFileCache::find(const std::string& path) {
    for (Entry& e : entries_)
        if (e.parsed && e.path == path) return &e;
    return nullptr;
}

Ref<NSObject> ParsedFileCache::unchanged(const std::string& path) {
    Entry* e = find(path);
    if (e == nullptr || e->folderWatch < 0) return nullptr;
    // Reports wait in the descriptor until they are read, so the flag means nothing before this
    // call.
    drainReports();
    if (!e->unchanged) return nullptr;
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0 || !sameFile(now, e->st)) return nullptr;
    return e->parsed;
}

bool ParsedFileCache::watchBeforeReading(const std::filesystem::path& path, int& watch,
                                         struct stat& st) {
    watch = -1;
    if (notify_ < 0) return false;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    watch = ::inotify_add_watch(notify_, path.parent_path().c_str(), kFolderEvents);
    if (watch < 0) return false;
    // Reports queued so far are older than the coming read, so they are used up on the old
    // entries. One that arrives during the read stays queued and clears the new entry at the next
    // drain.
    drainReports();
    return true;
}

void ParsedFileCache::keep(const std::string& path, std::vector<std::uint8_t> bytes,
                           Ref<NSObject> parsed, int watch, const std::string& name,
                           const struct stat& st) {
    Entry* e = find(path);
    // New paths take the slots in turn, so a ninth one replaces the first. A path already kept
    // reuses its slot, so no path has two entries.
    if (e == nullptr) e = &entries_[next_++ % kEntries];
    *e = {path, std::move(bytes), std::move(parsed), watch, name, watch >= 0, st};
}

void ParsedFileCache::drainReports() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(notify_, buffer, sizeof buffer);
        if (n <= 0) return; // nothing more (EAGAIN), or the descriptor failed
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: the fixed header is followed by `len` bytes of padded name.
            at += ssize_t(sizeof(inotify_event) + ev->len);
            const bool everything = (ev->mask & IN_Q_OVERFLOW) != 0;
            const bool folder =
                (ev->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0;
            // After a queue overflow reports are lost, so no entry can be relied on. An event on
            // the folder itself clears all entries under that watch, and a named event clears just
            // the file of that name.
            for (Entry& e : entries_)
                if (everything ||
                    (e.folderWatch == ev->wd && (folder || (ev->len > 0 && e.name == ev->name))))
                    e.unchanged = false;
        }
    }
}

} // namespace foundation::plist
