/*
 * Checks how phone paths are folded as text and how they map to host paths under the device root
 * and back. The folding test needs no root; the others first create a TempRoot, which sets the
 * root that the static DeviceRoot calls then use.
 */
#include "TempRoot.h"

#include "platform/foundation/DeviceRoot.h"

#include <gtest/gtest.h>

using foundation::DeviceRoot;

TEST(DeviceRoot, FoldsPathsWithoutRisingAboveTheRoot) {
    struct Case {
        const char* path;
        const char* folded;
    };
    // A ".." removes the folder before it, or nothing at the top: "/a/b/../../.." drops b, then a,
    // then stays at "/". Names that merely begin with dots, such as "..hidden" or "...", are
    // ordinary names.
    const Case cases[] = {
        {"/var/mobile/Library", "/var/mobile/Library"},
        {"/a/./b/../c", "/a/c"},
        {"/../../etc/passwd", "/etc/passwd"},
        {"..", "/"},
        {"", "/"},
        {"//var///mobile/", "/var/mobile"},
        {"relative/x", "/relative/x"},
        {"/a/b/../../..", "/"},
        {"/..hidden/...", "/..hidden/..."},
        {"/a/..", "/"},
        {"/a/.", "/a"},
        {"/a/.b/..c", "/a/.b/..c"},
        {"/a/../b", "/b"},
        {"/a//b", "/a/b"},
        {"/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceRoot::normalise(c.path), c.folded) << c.path;
}

TEST(DeviceRoot, ResolvesInsideTheRootAndBack) {
    testsupport::TempRoot root;
    EXPECT_EQ(DeviceRoot::get(), root.dir);
    EXPECT_EQ(DeviceRoot::resolve("/../../etc/passwd"), root.dir / "etc/passwd");
    EXPECT_EQ(DeviceRoot::resolve("/"), root.dir);
    EXPECT_EQ(DeviceRoot::phonePathOf(root.dir / "var/mobile"), "/var/mobile");
    EXPECT_EQ(DeviceRoot::phonePathOf(root.dir), "/");
    // A host path outside the root gives an empty string. "..notparent" is inside despite its
    // first two characters, while "../x" leads out although it is spelled from the root.
    EXPECT_EQ(DeviceRoot::phonePathOf(root.dir / "..notparent"), "/..notparent");
    EXPECT_EQ(DeviceRoot::phonePathOf(root.dir.parent_path() / "elsewhere"), "");
    EXPECT_EQ(DeviceRoot::phonePathOf(root.dir / ".." / "x"), "");
}

// Paths that need no folding take a shorter way to the same host path as those that do.
TEST(DeviceRoot, PathsAlreadyFoldedResolveAsFoldedOnesDo) {
    testsupport::TempRoot root;
    for (const char* path : {"/var/mobile/Library/Preferences/p.plist", "/a", "/a/..b/.c/d..",
                             "/a//b", "/a/./b", "/a/b/", "/a/b/..", "/..", "relative/x", "//a"}) {
        const std::string folded = DeviceRoot::normalise(path);
        // The leading slash has to go, because appending an absolute path would replace the root.
        // "/" is handled apart, as appending an empty name would add a trailing slash.
        const std::filesystem::path expected =
            folded == "/" ? root.dir : root.dir / folded.substr(1);
        // Compares the text, since path equality goes by elements and would accept a doubled
        // slash.
        EXPECT_EQ(DeviceRoot::resolve(path).native(), expected.native()) << path;
    }
}
