// Folder listings kept between reads (FolderListingCache): a folder that did not change is not
// read again, and any change to it, or to a folder above it, shows at the very next listing.
#include "TempRoot.h"

#include "platform/foundation/FolderListingCache.h"
#include "platform/foundation/Foundation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

namespace fs = std::filesystem;
using foundation::FolderListingCache;
using testsupport::TempRoot;

const char* kFolder = "/var/mobile/Library/Ondaline/timers/recordings";

// Sorted, because a directory is read in no particular order; expected lists must be sorted too. A
// failed listing comes back empty, just like an empty folder.
std::vector<std::string> listed() {
    Ref<NSArray> names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(kFolder, nullptr);
    std::vector<std::string> out;
    if (!names) return out;
    for (const Ref<NSObject>& n : *names)
        out.push_back(cast<NSString>(n.get())->string());
    std::sort(out.begin(), out.end());
    return out;
}

// The count belongs to the calling thread's cache and carries over from test to test, so compare
// it only with an earlier value taken on the same thread.
std::size_t reads() { return FolderListingCache::forThisThread().reads(); }

} // namespace

TEST(FolderListing, AnUnchangedFolderIsNotReadAgain) {
    TempRoot root;
    TempRoot::put(std::string(kFolder) + "/a.m4a", "x");
    EXPECT_EQ(listed(), std::vector<std::string>{"a.m4a"});
    // Taken after the first listing, which has to read the folder; the hundred that follow must
    // add nothing.
    const std::size_t before = reads();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(listed(), std::vector<std::string>{"a.m4a"});
    EXPECT_EQ(reads(), before);
    // Writing into a listed file changes no listing.
    TempRoot::put(std::string(kFolder) + "/a.m4a", "longer");
    EXPECT_EQ(listed(), std::vector<std::string>{"a.m4a"});
    EXPECT_EQ(reads(), before);
}

TEST(FolderListing, EveryChangeShowsAtTheNextListing) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> change;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"a file made", [](const fs::path& f) { std::ofstream(f / "b.m4a") << "y"; },
         {"a.m4a", "b.m4a"}},
        {"a file removed", [](const fs::path& f) { fs::remove(f / "a.m4a"); }, {}},
        {"a file renamed", [](const fs::path& f) { fs::rename(f / "a.m4a", f / "c.m4a"); },
         {"c.m4a"}},
        {"a file moved in",
         [](const fs::path& f) {
             // Made beside the folder first, so that the rename is the only thing that happens to
             // the listed folder.
             std::ofstream(f.parent_path() / "d.m4a") << "z";
             fs::rename(f.parent_path() / "d.m4a", f / "d.m4a");
         },
         {"a.m4a", "d.m4a"}},
        {"a folder made", [](const fs::path& f) { fs::create_directory(f / "sub"); },
         {"a.m4a", "sub"}},
        {"the folder replaced",
         [](const fs::path& f) {
             // The path stays the same but now names a different folder: a.m4a leaves with the old
             // one, and a listing kept by path alone would still show it.
             fs::rename(f, f.parent_path() / "old");
             fs::create_directory(f);
             std::ofstream(f / "e.m4a") << "e";
         },
         {"e.m4a"}},
        {"a folder above replaced",
         [](const fs::path& f) {
             // Two levels up from recordings. The listed folder is not modified itself and still
             // holds a.m4a under Elsewhere, so the change shows only by following the path again
             // from above.
             const fs::path above = f.parent_path().parent_path(); // .../Ondaline
             fs::rename(above, above.parent_path() / "Elsewhere");
             fs::create_directories(f);
             std::ofstream(f / "f.m4a") << "f";
         },
         {"f.m4a"}},
    };
    for (const Case& c : cases) {
        // A new root for each case, so one change cannot affect the next.
        TempRoot root;
        TempRoot::put(std::string(kFolder) + "/a.m4a", "x");
        ASSERT_EQ(listed(), std::vector<std::string>{"a.m4a"}) << c.what;
        // Without a kept listing to go stale, the check after the change would prove little.
        ASSERT_EQ(listed(), std::vector<std::string>{"a.m4a"}) << c.what; // now kept
        c.change(TempRoot::host(kFolder));
        EXPECT_EQ(listed(), c.after) << c.what;
    }
}

TEST(FolderListing, AMissingFolderIsAnErrorEachTime) {
    TempRoot root;
    Ref<NSError> error;
    // The null result and the error are checked here directly, as listed() would hide them behind
    // an empty list. The failure must not be remembered: once put() has made the folder, the next
    // listing finds the file.
    EXPECT_FALSE(NSFileManager::defaultManager()->contentsOfDirectoryAtPath(kFolder, &error));
    EXPECT_TRUE(error);
    TempRoot::put(std::string(kFolder) + "/a.m4a", "x");
    EXPECT_EQ(listed(), std::vector<std::string>{"a.m4a"});
}

// A link on the way down pointed at another folder: nothing happens to the folders themselves,
// only to the name in the folder above.
TEST(FolderListing, ALinkAboveRetargetedShowsTheOtherFolder) {
    TempRoot root;
    const fs::path library = TempRoot::host("/var/mobile/Library");
    // Both trees are complete before the first listing, so nothing inside them changes later. Each
    // file is named after its side, which tells which tree was listed.
    for (const char* side : {"A", "B"}) {
        fs::create_directories(library / side / "timers/recordings");
        std::ofstream(library / side / "timers/recordings" / (std::string(side) + ".m4a")) << "x";
    }
    // kFolder passes through Ondaline, so this link decides which tree it reaches.
    fs::create_directory_symlink(library / "A", library / "Ondaline");
    EXPECT_EQ(listed(), std::vector<std::string>{"A.m4a"});
    EXPECT_EQ(listed(), std::vector<std::string>{"A.m4a"});
    // Removes the link itself and leaves A with its contents in place.
    fs::remove(library / "Ondaline");
    fs::create_directory_symlink(library / "B", library / "Ondaline");
    EXPECT_EQ(listed(), std::vector<std::string>{"B.m4a"});
}
