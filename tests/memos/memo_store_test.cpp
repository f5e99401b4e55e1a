// The memo store's files: first-run preparation, listing, loading and writing the two lists.
#include "memos/MemoStore.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ondaline;
using testsupport::TempRoot;

namespace {

constexpr const char* kRecordings = "/var/mobile/Library/Ondaline/timers/recordings";
constexpr const char* kMetering = "/var/mobile/Library/Ondaline/sound1.m4a";

unsigned permissions(const TempRoot& root, const std::string& phonePath) {
    struct stat st {};
    if (::stat(root.host(phonePath).c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

std::size_t entryCount(const char* phonePath) {
    Ref<NSDictionary> d = NSDictionary::dictionaryWithContentsOfFile(phonePath);
    return d ? d->count() : 999;
}

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& n : listMemoNames())
        out.push_back(n->string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(MemoStore, AFirstRunOnAnEmptyRootMakesTheFoldersAndEmptyLists) {
    TempRoot root;
    prepareStore();
    for (const char* p : {"/var/mobile/Library/Ondaline", "/var/mobile/Library/Ondaline/timers",
                          kRecordings, kMetering, kRemindersFile, kAutoPlayFile})
        EXPECT_EQ(permissions(root, p), 0777u) << p;
    EXPECT_EQ(root.read(kMetering), "");
    EXPECT_EQ(entryCount(kRemindersFile), 0u);
    EXPECT_EQ(entryCount(kAutoPlayFile), 0u);
}

TEST(MemoStore, PreparationMakesOnlyWhatItsChecksFindMissing) {
    TempRoot root;
    // The metering file exists: the recordings folder is not made. The reminders file is
    // missing: the auto-play file is replaced by an empty one, entries and all.
    root.write(kMetering, "");
    root.write(kAutoPlayFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                              "<dict><key>Kitchen</key><string>TRUE</string></dict></plist>");
    prepareStore();
    EXPECT_FALSE(std::filesystem::exists(root.host(kRecordings)));
    EXPECT_EQ(entryCount(kAutoPlayFile), 0u);
    // Now the reminders file exists: a second run leaves an auto-play entry alone.
    Ref<NSMutableDictionary> one = make<NSMutableDictionary>();
    one->setObject(make<NSString>(kAutoPlayOn), "Kitchen");
    ASSERT_TRUE(one->writeToFile(kAutoPlayFile, true));
    prepareStore();
    EXPECT_EQ(entryCount(kAutoPlayFile), 1u);
}

TEST(MemoStore, EveryEntryOfTheFolderListsAsAName) {
    TempRoot root;
    root.write(std::string(kRecordings) + "/Kitchen.m4a", "x");
    root.write(std::string(kRecordings) + "/x.m4a", "x");
    root.write(std::string(kRecordings) + "/x.caf", "x");
    root.write(std::string(kRecordings) + "/.hidden", "x");
    root.write(std::string(kRecordings) + "/noextension", "x");
    root.write(std::string(kRecordings) + "/folder.d/inside.m4a", "x");
    root.write(std::string(kRecordings) + "/caf\xE9.m4a", "x"); // Latin-1, not UTF-8
    EXPECT_EQ(names(), (std::vector<std::string>{".hidden", "Kitchen", "caf\xE9", "folder",
                                                 "noextension", "x", "x"}));
    // A name from the listing reaches its own file again.
    EXPECT_TRUE(
        NSFileManager::defaultManager()->fileExistsAtPath(memoPath(make<NSString>("caf\xE9"))));
}

TEST(MemoStore, AnUnreadableListLoadsAsNoDictionaryAndIsNeverWritten) {
    struct Case {
        const char* what;
        const char* bytes; // null: no file
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"garbage", "\x01\x02 not a property list"},
        {"an array at the root",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>"},
    };
    for (const auto& c : cases) {
        TempRoot root;
        if (c.bytes) root.write(kRemindersFile, c.bytes);
        loadStore();
        EXPECT_FALSE(recordingPrefs) << c.what;
        storeEntry(recordingPrefs, NSDate::date(), make<NSString>("Kitchen"));
        writeReminders();
        EXPECT_EQ(std::filesystem::exists(root.host(kRemindersFile)), c.bytes != nullptr) << c.what;
        if (c.bytes) {
            EXPECT_EQ(root.read(kRemindersFile), c.bytes) << c.what;
        }
    }
}

TEST(MemoStore, RemovingAMemosEntriesWritesBothLists) {
    TempRoot root;
    prepareStore();
    loadStore();
    Ref<NSString> kitchen = make<NSString>("Kitchen"), garden = make<NSString>("Garden");
    storeEntry(recordingPrefs, NSDate::date(), kitchen);
    storeEntry(recordingPrefs, NSDate::date(), garden);
    storeEntry(recordingAutoPrefs, make<NSString>(kAutoPlayOn), kitchen);
    writeReminders();
    writeAutoPlay();
    removeMemoEntries(kitchen);
    Ref<NSDictionary> reminders = NSDictionary::dictionaryWithContentsOfFile(kRemindersFile);
    ASSERT_TRUE(reminders);
    EXPECT_EQ(reminders->count(), 1u);
    EXPECT_TRUE(reminders->objectForKey("Garden"));
    EXPECT_EQ(entryCount(kAutoPlayFile), 0u);
}
