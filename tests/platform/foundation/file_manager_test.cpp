/*
 * Exercises the file manager on real files below a temporary device root, checking results through
 * its own calls and through the host file system. Each test builds a TempRoot first, because phone
 * paths resolve against the root it sets; put and modeOf then reach the files without the file
 * manager. Failures come back as false or null, with an optional NSError for the cause. The
 * creation mask belongs to the whole process, so the tests that compare permissions set it
 * themselves.
 */
#include "TempRoot.h"

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNumber.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testsupport::TempRoot;

namespace {
// Several levels deep, so in a fresh root it cannot be created without intermediates, and creating
// it with them makes a chain of folders.
constexpr const char* kRecordings = "/var/mobile/Library/Ondaline/timers/recordings";

Ref<NSDictionary> permissions(int mode) {
    return make<NSDictionary>(std::initializer_list<NSDictionary::Pair>{
        {NSFilePosixPermissions, NSNumber::numberWithInt(mode)}});
}

// The order of a directory listing is not fixed, so names are sorted by their bytes before they
// are compared.
std::vector<std::string> sorted(const NSArray* names) {
    std::vector<std::string> out;
    for (const auto& n : *names)
        out.push_back(n->description());
    std::sort(out.begin(), out.end());
    return out;
}

int modeOf(std::string_view phonePath) {
    // Starts zeroed, so a failed stat reads as mode 0, which matches none of the modes expected in
    // these tests.
    struct stat st {};
    ::stat(TempRoot::host(phonePath).c_str(), &st);
    // The mask keeps the permission, set-id and sticky bits and drops the file type, which st_mode
    // also holds.
    return static_cast<int>(st.st_mode & 07777);
}

// An unreadable file gives "(none)" and an empty one gives "", so the two cannot be confused. The
// length is passed on, so content with zero bytes is kept whole.
std::string contentOf(std::string_view phonePath) {
    Ref<NSData> d = NSData::dataWithContentsOfFile(phonePath);
    return d ? std::string(reinterpret_cast<const char*>(d->bytes()), d->length()) : "(none)";
}
} // namespace

TEST(NSFileManager, CreatesFoldersWithIntermediatesAndPermissions) {
    TempRoot root;
    ::umask(0); // the permissions as asked
    NSFileManager* fm = NSFileManager::defaultManager();
    EXPECT_EQ(fm, NSFileManager::defaultManager());
    Ref<NSError> error;
    // The parent folders are missing and intermediates are not asked for, so the error is about a
    // missing path.
    EXPECT_FALSE(fm->createDirectoryAtPath(kRecordings, false, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileNoSuchFileError);
    ASSERT_TRUE(fm->createDirectoryAtPath(kRecordings, true, permissions(0777), nullptr));
    bool isDirectory = false;
    EXPECT_TRUE(fm->fileExistsAtPath(kRecordings, &isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_EQ(modeOf(kRecordings), 0777);
    EXPECT_EQ(modeOf("/var/mobile/Library/Ondaline"), 0777); // the folders made on the way too
    EXPECT_TRUE(fm->createDirectoryAtPath(kRecordings, true, nullptr, nullptr)); // already there
    // Without intermediates an existing folder is a failure, while the same call with them has
    // just succeeded.
    EXPECT_FALSE(fm->createDirectoryAtPath(kRecordings, false, nullptr, nullptr));
    // A file in the way of a folder.
    ASSERT_TRUE(fm->createFileAtPath("/var/file", nullptr, nullptr));
    // The parent is a regular file, so asking for intermediates does not help.
    EXPECT_FALSE(fm->createDirectoryAtPath("/var/file/sub", true, nullptr, nullptr));
}

TEST(NSFileManager, CreatesFilesWithContentAndPermissions) {
    TempRoot root;
    ::umask(0);
    NSFileManager* fm = NSFileManager::defaultManager();
    fm->createDirectoryAtPath("/var/mobile", true, nullptr, nullptr);
    Ref<NSData> bytes = NSData::dataWithBytes("abc", 3);
    ASSERT_TRUE(fm->createFileAtPath("/var/mobile/a.m4a", bytes, permissions(0777)));
    EXPECT_EQ(contentOf("/var/mobile/a.m4a"), "abc");
    EXPECT_EQ(modeOf("/var/mobile/a.m4a"), 0777);
    ASSERT_TRUE(fm->createFileAtPath("/var/mobile/a.m4a", NSData::dataWithBytes("z", 1), nullptr));
    EXPECT_EQ(contentOf("/var/mobile/a.m4a"), "z"); // replaced
    // Missing parent folders are not made for a file; the caller creates them first.
    EXPECT_FALSE(fm->createFileAtPath("/no/such/folder/a", bytes, nullptr));
    Ref<NSDictionary> attributes = fm->attributesOfItemAtPath("/var/mobile/a.m4a", nullptr);
    ASSERT_TRUE(attributes);
    // A size of 1 shows that the three old bytes were replaced as a whole and not just overwritten
    // at the start.
    EXPECT_EQ(cast<NSNumber>(attributes->objectForKey(NSFileSize))->integerValue(), 1);
    EXPECT_TRUE(
        cast<NSString>(attributes->objectForKey(NSFileType))->isEqualToString(NSFileTypeRegular));
    EXPECT_FALSE(fm->attributesOfItemAtPath("/missing", nullptr));
}

TEST(NSFileManager, PermissionsAskedForLoseTheCreationMaskAsMkdirAndOpenDo) {
    struct Case {
        mode_t mask;
        int asked, made;
    };
    // The result is asked & ~mask: 0777 under 022 gives 0755, 0777 under 027 gives 0750, and 0755
    // under 077 gives 0700. A zero mask leaves 0640 as it is.
    const Case cases[] = {{022, 0777, 0755}, {027, 0777, 0750}, {077, 0755, 0700}, {0, 0640, 0640}};
    for (const auto& c : cases) {
        // A new root for each row, so nothing made under an earlier mask is found already there.
        TempRoot root;
        ::umask(c.mask);
        NSFileManager* fm = NSFileManager::defaultManager();
        ASSERT_TRUE(fm->createDirectoryAtPath(kRecordings, true, permissions(c.asked), nullptr));
        // Relies on the call above, which made /var/mobile on its way to the recordings folder.
        ASSERT_TRUE(fm->createFileAtPath("/var/mobile/sound1.m4a", nullptr, permissions(c.asked)));
        for (const char* made : {kRecordings, "/var/mobile", "/var/mobile/sound1.m4a"})
            EXPECT_EQ(modeOf(made), c.made) << made << " under mask 0" << std::oct << c.mask;
        // The mask is the process's own, read without changing it.
        EXPECT_EQ(::umask(c.mask), c.mask);
    }
}

TEST(NSFileManager, ListsEveryEntryIncludingHiddenAndNonUtf8Names) {
    TempRoot root;
    NSFileManager* fm = NSFileManager::defaultManager();
    fm->createDirectoryAtPath(kRecordings, true, nullptr, nullptr);
    // The bytes 0xFF and 0xFE cannot occur in UTF-8, so a listing that decoded names strictly
    // would lose or change this one.
    const std::string odd = "bad\xFF\xFEname.m4a"; // not UTF-8
    for (const std::string& name : std::vector<std::string>{"Memo 1.m4a", ".hidden", "2.m4a", odd})
        TempRoot::put(std::string(kRecordings) + "/" + name, "x");
    fm->createDirectoryAtPath(std::string(kRecordings) + "/sub", false, nullptr, nullptr);
    Ref<NSArray> names = fm->contentsOfDirectoryAtPath(kRecordings, nullptr);
    ASSERT_TRUE(names);
    EXPECT_EQ(sorted(names),
              (std::vector<std::string>{".hidden", "2.m4a", "Memo 1.m4a", odd, "sub"}));
    // The bytes of the odd name are kept, so the name still reaches its file.
    EXPECT_EQ(contentOf(std::string(kRecordings) + "/" + odd), "x");

    Ref<NSArray> urls =
        fm->contentsOfDirectoryAtURL(NSURL::fileURLWithPath(kRecordings), nullptr, 0, nullptr);
    ASSERT_TRUE(urls);
    std::vector<std::string> memoNames, absolute;
    for (const auto& o : *urls) {
        auto* url = cast<NSURL>(o.get());
        ASSERT_TRUE(url);
        memoNames.push_back(url->lastPathComponent()->stringByDeletingPathExtension()->string());
        absolute.push_back(url->absoluteText());
    }
    std::sort(memoNames.begin(), memoNames.end());
    std::sort(absolute.begin(), absolute.end());
    // ".hidden" comes through whole: a leading dot does not start an extension. "sub" has no
    // extension to lose.
    EXPECT_EQ(memoNames,
              (std::vector<std::string>{".hidden", "2", "Memo 1", "bad\xFF\xFEname", "sub"}));
    // In byte order the list is .hidden, 2.m4a, Memo, bad and sub, which gives the indices 2 and
    // 4. A space is percent-encoded, and the URL of a folder ends in a slash.
    EXPECT_EQ(absolute[2], "file:///var/mobile/Library/Ondaline/timers/recordings/Memo%201.m4a");
    EXPECT_EQ(absolute[4], "file:///var/mobile/Library/Ondaline/timers/recordings/sub/");
    Ref<NSArray> visible =
        fm->contentsOfDirectoryAtURL(NSURL::fileURLWithPath(kRecordings), nullptr,
                                     NSDirectoryEnumerationSkipsHiddenFiles, nullptr);
    // Five entries less ".hidden".
    EXPECT_EQ(visible->count(), 4u);

    Ref<NSError> error;
    EXPECT_FALSE(fm->contentsOfDirectoryAtPath("/missing", &error));
    ASSERT_TRUE(error);
    // The error also carries the errno of the system call behind it, here for a missing folder.
    EXPECT_EQ(error->underlyingErrno(), ENOENT);
}

TEST(NSFileManager, MovingNeverReplacesAnExistingFile) {
    TempRoot root;
    NSFileManager* fm = NSFileManager::defaultManager();
    TempRoot::put("/var/mobile/Library/Ondaline/sound2.m4a", "new");
    TempRoot::put("/var/mobile/Library/Ondaline/Memo.m4a", "old");
    Ref<NSError> error;
    // The target exists, so the move must fail before either file is touched; both contents are
    // checked below.
    EXPECT_FALSE(fm->moveItemAtPath("/var/mobile/Library/Ondaline/sound2.m4a",
                                    "/var/mobile/Library/Ondaline/Memo.m4a", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileWriteFileExistsError);
    EXPECT_EQ(contentOf("/var/mobile/Library/Ondaline/Memo.m4a"), "old");
    EXPECT_EQ(contentOf("/var/mobile/Library/Ondaline/sound2.m4a"), "new");

    EXPECT_TRUE(fm->moveItemAtPath("/var/mobile/Library/Ondaline/sound2.m4a",
                                   "/var/mobile/Library/Ondaline/Memo 2.m4a", nullptr));
    EXPECT_FALSE(fm->fileExistsAtPath("/var/mobile/Library/Ondaline/sound2.m4a"));
    EXPECT_EQ(contentOf("/var/mobile/Library/Ondaline/Memo 2.m4a"), "new");
    EXPECT_FALSE(fm->moveItemAtPath("/var/mobile/missing", "/var/mobile/x", nullptr));
    // Folders move too, and also refuse to replace.
    fm->createDirectoryAtPath("/a/b", true, nullptr, nullptr);
    fm->createDirectoryAtPath("/c", true, nullptr, nullptr);
    // /c is an empty folder, which a plain POSIX rename would replace without complaint, so the
    // refusal cannot be left to rename.
    EXPECT_FALSE(fm->moveItemAtPath("/a", "/c", nullptr));
    EXPECT_TRUE(fm->moveItemAtPath("/a", "/d", nullptr));
    EXPECT_TRUE(fm->fileExistsAtPath("/d/b"));
}

TEST(NSFileManager, CopiesAndRemovesFilesAndFolders) {
    TempRoot root;
    NSFileManager* fm = NSFileManager::defaultManager();
    TempRoot::put("/src/a/1.txt", "one");
    TempRoot::put("/src/2.txt", "two");
    EXPECT_TRUE(fm->copyItemAtPath("/src", "/copy", nullptr));
    EXPECT_EQ(contentOf("/copy/a/1.txt"), "one");
    // Copying onto an existing file fails and keeps the old content, as moving does.
    EXPECT_FALSE(fm->copyItemAtPath("/src/2.txt", "/copy/a/1.txt", nullptr)); // no overwrite
    EXPECT_EQ(contentOf("/copy/a/1.txt"), "one");

    EXPECT_TRUE(fm->removeItemAtPath("/src/2.txt", nullptr));
    EXPECT_FALSE(fm->fileExistsAtPath("/src/2.txt"));
    EXPECT_TRUE(fm->removeItemAtPath("/src", nullptr)); // a folder with its content
    EXPECT_FALSE(fm->fileExistsAtPath("/src"));
    Ref<NSError> error;
    EXPECT_FALSE(fm->removeItemAtPath("/src", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileNoSuchFileError);
    // The device root itself cannot go, however the path is spelled.
    EXPECT_FALSE(fm->removeItemAtPath("/", nullptr));
    // The path folds to "/": the first ".." cancels "copy" and the second has nowhere to rise. The
    // refusal must therefore look at the folded path.
    EXPECT_FALSE(fm->removeItemAtPath("/copy/../..", nullptr));
    // The copy is still there, so the refused calls did not start deleting before they failed.
    EXPECT_TRUE(std::filesystem::exists(root.dir / "copy"));
}

TEST(NSFileManager, NoPathReachesOutsideTheDeviceRoot) {
    TempRoot root;
    NSFileManager* fm = NSFileManager::defaultManager();
    EXPECT_FALSE(fm->fileExistsAtPath("/../../etc/passwd")); // the host's file is not seen
    // Once the root has its own file at that place, the same climbing paths find it, which shows
    // that they are folded and not simply rejected.
    TempRoot::put("/etc/passwd", "phone");
    EXPECT_EQ(contentOf("/../../etc/passwd"), "phone");
    EXPECT_EQ(contentOf("../../../etc/passwd"), "phone");
    // The three ".." steps are dropped at the root, so the file lands directly in the root folder.
    EXPECT_TRUE(fm->createFileAtPath("/../../../escape.txt", nullptr, nullptr));
    EXPECT_TRUE(std::filesystem::exists(root.dir / "escape.txt"));
}
