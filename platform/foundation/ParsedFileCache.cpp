/*
 * Decides by one stat whether a parse kept on this thread can be handed out again. unchanged()
 * fills a Look with the clock, stat and host path. When it gives null, the reader fetches the
 * bytes and passes that same Look to keep(), so the entry carries the times seen before the read,
 * not after it.
 */
#include "platform/foundation/ParsedFileCache.h"

#include "platform/foundation/DeviceRoot.h"

namespace foundation::plist {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::int64_t nanoseconds(const timespec& t) {
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// The file's last change lies far enough before the look that any later change gets later
// times (see the header).
bool settledBefore(const ParsedFileCache::Look& look) {
    const bool wholeSeconds = look.st.st_ctim.tv_nsec == 0 && look.st.st_mtim.tv_nsec == 0;
    const std::int64_t margin = wholeSeconds ? ParsedFileCache::kSettledNanosecondsCoarse
                                             : ParsedFileCache::kSettledNanoseconds;
    // With whole-second times the margin is two seconds: a file changed at 10 s and looked at when
    // the clock shows 11.9 s is not settled, at 12 s it is. A change time ahead of the clock also
    // counts as unsettled.
    return nanoseconds(look.st.st_ctim) + margin <= nanoseconds(look.before);
}

} // namespace

ParsedFileCache& ParsedFileCache::forThisThread() {
    thread_local ParsedFileCache files;
    return files;
}

ParsedFileCache::Entry* ParsedFileCache::find(std::string_view phonePath) {
    const std::string& root = DeviceRoot::get().native();
    for (Entry& e : entries_)
        if (e.parsed && e.phonePath == phonePath && e.root == root) return &e;
    return nullptr;
}

Ref<NSObject> ParsedFileCache::unchanged(std::string_view phonePath, Look& look) {
    const Entry* e = find(phonePath);
    if (e != nullptr) {
        // Borrowed from the entry, so it holds only until that slot is overwritten.
        look.host = &e->host;
    } else {
        look.resolved = DeviceRoot::resolve(phonePath).string();
        look.host = &look.resolved;
    }
    ::clock_gettime(CLOCK_REALTIME, &look.before);
    look.found = ::stat(look.host->c_str(), &look.st) == 0 && S_ISREG(look.st.st_mode);
    if (!look.found || e == nullptr || !e->settled || !sameFile(look.st, e->st)) return nullptr;
    return e->parsed;
}

void ParsedFileCache::keep(std::string_view phonePath, std::vector<std::uint8_t> bytes,
                           Ref<NSObject> parsed, const Look& look) {
    Entry* e = find(phonePath);
    // Slots are reused in turn, whatever their last use: the ninth distinct file takes the slot of
    // the first.
    if (e == nullptr) e = &entries_[next_++ % kEntries];
    std::string host = *look.host; // before the entry it may point into is replaced
    *e = {std::string(phonePath), DeviceRoot::get().native(), std::move(host), std::move(bytes),
          std::move(parsed),      look.st,                    look.found && settledBefore(look)};
}

} // namespace foundation::plist
