// The simulated phone's disk as the file layer meets it: a partition short of space cuts a write
// where the space ends and gives space back for what is removed; a read-only one refuses every
// change with EROFS; the rest of the device root is an ordinary disk throughout.
#include "TempRoot.h"

#include "platform/foundation/FileIO.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/SimulatedDisk.h"

#include <gtest/gtest.h>

#include <cerrno>

using testsupport::TempRoot;

namespace {

namespace disk = foundation::disk;

class SimulatedDisk : public testing::Test {
protected:
    SimulatedDisk() {
        for (const char* folder : {"/var/mobile", "/Library"})
            std::filesystem::create_directories(TempRoot::host(folder));
        disk::setPartition(TempRoot::host("/var/mobile"));
    }
    ~SimulatedDisk() override { disk::reset(); }

    static bool write(std::string_view phonePath, std::size_t bytes, int* error) {
        const std::vector<std::uint8_t> data(bytes, 'x');
        return foundation::file::write(TempRoot::host(phonePath), data, true, error);
    }
    TempRoot root;
};

TEST_F(SimulatedDisk, AShortPartitionFillsRefusesAndTakesBackWhatIsRemoved) {
    disk::setFreeBytes(1000);
    int error = 0;
    EXPECT_TRUE(write("/var/mobile/a", 600, &error));
    EXPECT_FALSE(write("/var/mobile/b", 600, &error)) << "only 400 bytes were left";
    EXPECT_EQ(error, ENOSPC);
    EXPECT_FALSE(std::filesystem::exists(TempRoot::host("/var/mobile/b")));
    EXPECT_EQ(disk::state().freeBytes, 400u) << "the cut write's bytes came back with its file";
    // Outside the partition the disk is an ordinary one.
    EXPECT_TRUE(write("/Library/big", 5000, &error));
    // Removing a file, or writing a new version over it, gives its bytes back.
    EXPECT_TRUE(NSFileManager::defaultManager()->removeItemAtPath("/var/mobile/a", nullptr));
    EXPECT_EQ(disk::state().freeBytes, 1000u);
    EXPECT_TRUE(write("/var/mobile/b", 900, &error));
    // An atomic write needs room for the new version before the old one goes, as on a disk.
    EXPECT_FALSE(write("/var/mobile/b", 200, &error));
    EXPECT_TRUE(write("/var/mobile/b", 100, &error));
    EXPECT_EQ(disk::state().freeBytes, 900u) << "the old 900 bytes went with the rename";
}

TEST_F(SimulatedDisk, AReadOnlyPartitionRefusesEveryChangeWithEROFS) {
    NSFileManager* files = NSFileManager::defaultManager();
    ASSERT_TRUE(write("/var/mobile/kept", 10, nullptr));
    ASSERT_TRUE(files->createDirectoryAtPath("/var/mobile/folder", true, nullptr, nullptr));
    disk::setReadOnly(true);
    int error = 0;
    EXPECT_FALSE(write("/var/mobile/kept", 20, &error));
    EXPECT_EQ(error, EROFS);
    Ref<NSError> failure;
    EXPECT_FALSE(files->moveItemAtPath("/var/mobile/kept", "/var/mobile/moved", &failure));
    EXPECT_EQ(failure->underlyingErrno(), EROFS);
    EXPECT_FALSE(files->removeItemAtPath("/var/mobile/kept", &failure));
    EXPECT_FALSE(files->createDirectoryAtPath("/var/mobile/new/deeper", true, nullptr, &failure));
    EXPECT_EQ(failure->underlyingErrno(), EROFS);
    // An existing folder is no change: asking for it again succeeds.
    EXPECT_TRUE(files->createDirectoryAtPath("/var/mobile/folder", true, nullptr, nullptr));
    Ref<NSMutableDictionary> list = make<NSMutableDictionary>();
    list->setObject(make<NSString>("TRUE"), "memo");
    EXPECT_FALSE(list->writeToURL(NSURL::fileURLWithPath("/var/mobile/list.plist"), &failure));
    EXPECT_EQ(failure->code(), NSFileWriteNoPermissionError);
    EXPECT_EQ(std::filesystem::file_size(TempRoot::host("/var/mobile/kept")), 10u);
    EXPECT_TRUE(write("/Library/elsewhere", 10, &error));
}

TEST(TemporaryFiles, ThePlatformsTemporaryNamesAndOnlyThoseNameTheirTarget) {
    using foundation::file::temporaryFileTarget;
    const auto part = temporaryFileTarget(".a.m4a.part");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->target, "a.m4a");
    EXPECT_TRUE(part->isRewrite);
    const auto tmp = temporaryFileTarget(".OndalineTimers.plist.tmp-4242-7");
    ASSERT_TRUE(tmp);
    EXPECT_EQ(tmp->target, "OndalineTimers.plist");
    EXPECT_FALSE(tmp->isRewrite);
    for (const char* other : {"a.m4a", ".hidden", ".part", "a.m4a.part", ".x.tmp-1", ".x.tmp-a-1",
                              ".x.tmp-1-", ".tmp-1-2", ".Memo.m4a"})
        EXPECT_FALSE(temporaryFileTarget(other)) << other;
}

} // namespace
