// The memo store's files: first-run preparation, listing, loading and writing the two lists.
#include "memos/MemoStore.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include "platform/foundation/SystemLog.h"

#include <optional>
#include <sys/stat.h>

using namespace ondaline;
using testsupport::TempRoot;

namespace {

constexpr const char* kRecordings = "/var/mobile/Library/Ondaline/timers/recordings";
constexpr const char* kMetering = "/var/mobile/Library/Ondaline/sound1.m4a";

// Returns 0 when the path does not exist, which matches neither expected mode, so a missing item
// fails the comparison. The mask 07777 drops the file type bits, so folders and files can be
// compared with the same value.
unsigned permissions(const TempRoot& root, const std::string& phonePath) {
    struct stat st {};
    if (::stat(root.host(phonePath).c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// 999 stands for a file that cannot be read as a dictionary, which keeps it apart from a readable
// list with 0 entries.
std::size_t entryCount(const char* phonePath) {
    Ref<NSDictionary> d = NSDictionary::dictionaryWithContentsOfFile(phonePath);
    return d ? d->count() : 999;
}

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& n : listMemoNames())
        out.push_back(n->string());
    // Folder order is not defined, so the names are sorted before comparison. A vector keeps
    // duplicates, which a set would hide.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(MemoStore, AFirstRunOnAnEmptyRootMakesTheFoldersAndEmptyLists) {
    // 0777 is asked for; the process's creation mask takes its part, as mkdir(2) and open(2) do.
    for (auto [mask, made] : {std::pair{mode_t{022}, 0755u}, std::pair{mode_t{0}, 0777u}}) {
        // The root is made before the mask is set, so the mask applies to what `prepareStore`
        // creates. Under 022 the mode is 0777 with the group and other write bits removed, 0755;
        // under 0 it stays 0777.
        TempRoot root;
        ::umask(mask);
        prepareStore();
        for (const char* p : {"/var/mobile/Library/Ondaline", "/var/mobile/Library/Ondaline/timers",
                              kRecordings, kMetering, kRemindersFile, kAutoPlayFile})
            EXPECT_EQ(permissions(root, p), made) << p << " under mask 0" << std::oct << mask;
        EXPECT_EQ(root.read(kMetering), "");
        EXPECT_EQ(entryCount(kRemindersFile), 0u);
        EXPECT_EQ(entryCount(kAutoPlayFile), 0u);
    }
}

TEST(MemoStore, PreparationMakesOnlyWhatItsChecksFindMissing) {
    TempRoot root;
    // The metering file exists: the recordings folder is not made. The reminders file is
    // missing: the auto-play file is replaced by an empty one, entries and all.
    root.write(kMetering, "");
    root.write(kAutoPlayFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                              "<dict><key>Kitchen</key><string>TRUE</string></dict></plist>");
    // Two checks decide everything here: the metering file answers for the recordings folder, and
    // the reminders file for both lists.
    prepareStore();
    EXPECT_FALSE(std::filesystem::exists(root.host(kRecordings)));
    EXPECT_EQ(entryCount(kAutoPlayFile), 0u);
    // Now the reminders file exists: a second run leaves an auto-play entry alone.
    Ref<NSMutableDictionary> one = make<NSMutableDictionary>();
    one->setObject(make<NSString>(kAutoPlayOn), "Kitchen");
    ASSERT_TRUE(one->writeToFile(kAutoPlayFile, true));
    // The first run created the reminders file, so this run finds it and leaves the auto-play list
    // with its one entry.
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
    // The escape ends at the dot, as "." is not a hex digit, so the name holds the single byte E9.
    // It has to survive the trip through a string object unchanged.
    root.write(std::string(kRecordings) + "/caf\xE9.m4a", "x"); // Latin-1, not UTF-8
    // Only the last extension is dropped: "x.m4a" and "x.caf" both list as "x", and "folder.d" as
    // "folder" without its contents. The leading dot of ".hidden" does not start an extension, so
    // that name stays whole. The expected order is by byte value, capitals before small letters.
    EXPECT_EQ(names(), (std::vector<std::string>{".hidden", "Kitchen", "caf\xE9", "folder",
                                                 "noextension", "x", "x"}));
    // A name from the listing reaches its own file again.
    EXPECT_TRUE(
        NSFileManager::defaultManager()->fileExistsAtPath(memoPath(make<NSString>("caf\xE9"))));
}

TEST(MemoStore, AnUnreadableListIsSetAsideAndAFreshOneTakesItsPlace) {
    const std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    struct Case {
        const char* what;
        std::optional<std::string> bytes; // none: no file; "/": a folder in its place
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"garbage", "\x01\x02 not a property list"},
        {"cut short", xml + "<dict><key>Kitchen</key><date>2040-01-01T00:"},
        {"an array at the root", xml + "<array><string>a</string></array></plist>"},
        {"a folder", "/"},
    };
    for (const auto& c : cases) {
        // One list is damaged at a time while the other is simply missing, so each case also shows
        // that a missing list is replaced without a log line.
        for (const char* list : {kRemindersFile, kAutoPlayFile}) {
            TempRoot root;
            const std::string aside = std::string(list) + ".corrupt";
            // An empty optional compares unequal to "/", so the missing case falls through both
            // branches and writes nothing.
            if (c.bytes == "/")
                root.write(std::string(list) + "/inside", "kept");
            else if (c.bytes)
                root.write(list, *c.bytes);
            const std::size_t logged = foundation::SystemLog::shared().lines().size();
            loadStore();
            ASSERT_TRUE(recordingPrefs && recordingAutoPrefs) << c.what << " " << list;
            EXPECT_EQ(recordingPrefs->count() + recordingAutoPrefs->count(), 0u) << c.what;
            EXPECT_EQ(foundation::SystemLog::shared().lines().size() - logged, c.bytes ? 1u : 0u)
                << c.what << " " << list;
            // What could not be read is kept beside the fresh list, untouched.
            if (c.bytes == "/") {
                EXPECT_EQ(root.read(aside + "/inside"), "kept") << list;
            } else if (c.bytes) {
                EXPECT_EQ(root.read(aside), *c.bytes) << c.what << " " << list;
            } else {
                EXPECT_FALSE(std::filesystem::exists(root.host(aside))) << list;
            }
            // Loading has already put an empty list on disk, in the missing case too; an absent or
            // still unreadable file would give 999.
            EXPECT_EQ(entryCount(list), 0u) << c.what << " " << list;
            // The fresh lists take changes again.
            storeEntry(recordingPrefs, NSDate::date(), make<NSString>("Kitchen"));
            storeEntry(recordingAutoPrefs, make<NSString>(kAutoPlayOn), make<NSString>("Kitchen"));
            EXPECT_TRUE(writeReminders() && writeAutoPlay()) << c.what;
            // Both lists received one entry, so the count is 1 whichever list this pass damaged.
            EXPECT_EQ(entryCount(list), 1u) << c.what << " " << list;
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
    // Nothing is written by the test after this call, so the files read below show what
    // `removeMemoEntries` wrote itself.
    removeMemoEntries(kitchen);
    Ref<NSDictionary> reminders = NSDictionary::dictionaryWithContentsOfFile(kRemindersFile);
    ASSERT_TRUE(reminders);
    EXPECT_EQ(reminders->count(), 1u);
    EXPECT_TRUE(reminders->objectForKey("Garden"));
    // 0 means the auto-play file is still a readable list that lost its only entry; a deleted file
    // would give 999.
    EXPECT_EQ(entryCount(kAutoPlayFile), 0u);
}
