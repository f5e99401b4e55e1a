/*
 * Keeps the memo folder and its two lists in step across restarts, with the audio files deciding
 * which memos exist. At start prepareStore makes what is absent, then repairs on disk what an
 * interrupted rename or write left behind. loadStore must come after it, since the repair edits
 * the list files and not the dictionaries in memory. Later changes go the other way: storeEntry
 * alters a dictionary, then writeReminders or writeAutoPlay saves it whole. A rename runs between
 * beginRename and endRename, and recoverRename acts on a record left between the two.
 */
#include "memos/MemoStore.h"

#include "meter/MeterState.h"
#include "platform/audio/AVAudioPlayer.h"
#include "platform/foundation/FileIO.h"

namespace ondaline {

Ref<NSMutableDictionary> recordingPrefs;
Ref<NSMutableDictionary> recordingAutoPrefs;

Ref<NSDictionary> storePermissions() {
    return make<NSDictionary>(std::initializer_list<NSDictionary::Pair>{
        {NSFilePosixPermissions, NSNumber::numberWithInteger(0777)}});
}

namespace {

// The bytes of an empty dictionary as the dictionary writer would write it.
Ref<NSData> emptyDictionaryList() {
    std::vector<std::uint8_t> bytes;
    Ref<NSDictionary> empty = make<NSDictionary>();
    if (!foundation::plist::serialize(empty.get(), NSPropertyListFormat::XML, bytes))
        return nullptr;
    return make<NSData>(std::move(bytes));
}

} // namespace

Ref<NSString> memoPath(const NSString* name) {
    return NSString::stringWithFormat(kMemoPathFormat, name);
}

void prepareStore() {
    NSFileManager* files = NSFileManager::defaultManager();
    Ref<NSDictionary> permissions = storePermissions();
    // The metering file's presence stands for the folders having been set up. The directory is
    // made before the file, parents included, because createFileAtPath makes no folders itself.
    if (!files->fileExistsAtPath(kMeteringFilePath)) {
        files->createDirectoryAtPath(kRecordingsFolder, true, permissions, nullptr);
        files->createFileAtPath(kMeteringFilePath, nullptr, permissions);
    }
    if (!files->fileExistsAtPath(kRemindersFile)) {
        // An empty dictionary is written instead of a file of zero bytes, which is no property
        // list and which loadList would set aside as unreadable.
        Ref<NSData> empty = emptyDictionaryList();
        files->createFileAtPath(kRemindersFile, empty, permissions);
        files->createFileAtPath(kAutoPlayFile, empty, permissions);
    }
    // The rename comes first because recoverRename judges by which audio files exist, and
    // cleanUpTemporaries can bring one into existence by finishing a ".part".
    recoverRename();
    cleanUpTemporaries();
}

namespace {

// The folders the store and its recorders write: the metering file's, the lists', the memos'.
constexpr const char* kStoreFolders[] = {"/var/mobile/Library/Ondaline/", kTimersFolder,
                                         kRecordingsFolder};

// Decodes the file without starting it: a recording counts as playable when a player accepts its
// bytes and reports a duration above zero.
bool plays(const std::string& phonePath) {
    Ref<NSData> bytes = NSData::dataWithContentsOfFile(phonePath);
    if (!bytes || bytes->length() == 0) return false;
    Ref<AVAudioPlayer> probe = AVAudioPlayer::initWithData(bytes, nullptr);
    return probe && probe->duration() > 0;
}

// The folder constants differ in their ending, so the slash is added only where it is absent:
// ".../timers" and "x" give ".../timers/x", and ".../recordings/" gets no second one.
std::string inFolder(const char* folder, const std::string& name) {
    std::string path = folder;
    if (!path.ends_with('/')) path += '/';
    return path + name;
}

} // namespace

void cleanUpTemporaries() {
    NSFileManager* files = NSFileManager::defaultManager();
    for (const char* folder : kStoreFolders) {
        Ref<NSArray> names = files->contentsOfDirectoryAtPath(folder, nullptr);
        if (!names) continue;
        for (const Ref<NSObject>& entry : *names) {
            auto* name = cast<NSString>(entry.get());
            if (!name) continue;
            const auto temporary = foundation::file::temporaryFileTarget(name->string());
            if (!temporary) continue;
            const std::string path = inFolder(folder, name->string());
            const std::string target = inFolder(folder, temporary->target);
            Ref<NSError> error;
            // A rewrite's copy that never replaced a file that is gone since is the recording.
            if (temporary->isRewrite && !files->fileExistsAtPath(target) && plays(path)) {
                if (files->moveItemAtPath(path, target, &error))
                    NSLog("Recovered %@ from its unfinished rewrite", make<NSString>(target));
                else
                    NSLog("Could not recover %@: %@", make<NSString>(target), error.get());
                // Skips the removal below even when the move failed, so the only copy of the
                // recording stays on disk for another try at the next start.
                continue;
            }
            // Reached by leftovers of atomic writes, by a rewrite whose target still exists, and
            // by one that does not play.
            if (files->removeItemAtPath(path, &error))
                NSLog("Removed the unfinished %@", make<NSString>(path));
            else
                NSLog("Could not remove the unfinished %@: %@", make<NSString>(path), error.get());
        }
    }
}

namespace {

// The journal's keys: both names, and each list's entry under each name before the rename
// (absent when there was none).
constexpr const char* kFromKey = "from";
constexpr const char* kToKey = "to";
// The first index is the list (0 reminders, 1 auto-play), the second the name (0 old, 1 new), so
// [1][0] is "fromAutoPlay". The arrays in beginRename and recoverRename must keep the same list
// order.
constexpr const char* kListKeys[2][2] = {{"fromReminder", "toReminder"},
                                         {"fromAutoPlay", "toAutoPlay"}};

} // namespace

// Takes the entries from the dictionaries in memory, so it must run before the rename changes
// them.
bool beginRename(const NSString* from, const NSString* to, Ref<NSError>* error) {
    Ref<NSMutableDictionary> journal = make<NSMutableDictionary>();
    journal->setObject(make<NSString>(from->string()), kFromKey);
    journal->setObject(make<NSString>(to->string()), kToKey);
    const NSMutableDictionary* lists[2] = {recordingPrefs.get(), recordingAutoPrefs.get()};
    for (int list = 0; list < 2; ++list) {
        // A name without an entry leaves its key out of the journal; recoverRename reads that
        // absence as null and removes the entry when it restores.
        storeEntry(journal, entryOf(lists[list], from), make<NSString>(kListKeys[list][0]));
        storeEntry(journal, entryOf(lists[list], to), make<NSString>(kListKeys[list][1]));
    }
    return journal->writeToURL(NSURL::fileURLWithPath(kRenameJournal), error);
}

void endRename() {
    Ref<NSError> error;
    if (!NSFileManager::defaultManager()->removeItemAtPath(kRenameJournal, &error))
        NSLog("Could not remove the finished rename's record: %@", error.get());
}

void recoverRename() {
    NSFileManager* files = NSFileManager::defaultManager();
    if (!files->fileExistsAtPath(kRenameJournal)) return;
    Ref<NSMutableDictionary> journal =
        NSMutableDictionary::dictionaryWithContentsOfFile(kRenameJournal);
    auto* from = journal ? cast<NSString>(journal->objectForKey(kFromKey)) : nullptr;
    auto* to = journal ? cast<NSString>(journal->objectForKey(kToKey)) : nullptr;
    // Without both names there is nothing to complete or roll back, so the record is dropped
    // instead of being met again at each start.
    if (!from || !to) {
        NSLog("Removed an unreadable rename record");
        (void)files->removeItemAtPath(kRenameJournal, nullptr);
        return;
    }
    // Only the new file present with the old one gone counts as moved. For a rename of "b" to "c",
    // c.m4a alone completes it; b.m4a alone, both files or neither roll it back.
    const bool moved =
        files->fileExistsAtPath(memoPath(to)) && !files->fileExistsAtPath(memoPath(from));
    const char* listFiles[2] = {kRemindersFile, kAutoPlayFile};
    // One list failing does not stop the other. Repeating the work at the next start does no harm,
    // since the values come from the journal and not from the lists being changed.
    bool written = true;
    for (int list = 0; list < 2; ++list) {
        Ref<NSMutableDictionary> entries =
            NSMutableDictionary::dictionaryWithContentsOfFile(listFiles[list]);
        if (!entries) continue; // set aside and made afresh when the store loads
        id fromEntry = journal->objectForKey(kListKeys[list][0]);
        id toEntry = journal->objectForKey(kListKeys[list][1]);
        // Completed: the new name has the old name's entry. Rolled back: both as they were.
        storeEntry(entries, moved ? nullptr : fromEntry, from);
        // If "b" had date D and "c" had nothing, completing leaves c = D and no "b"; rolling back
        // leaves b = D and removes "c".
        storeEntry(entries, moved ? fromEntry : toEntry, to);
        Ref<NSError> error;
        if (!entries->writeToURL(NSURL::fileURLWithPath(listFiles[list]), &error)) {
            NSLog("Could not finish the rename of %@: %@", from, error.get());
            written = false;
        }
    }
    if (!written) return; // the record stays for the next start
    NSLog(moved ? "Completed the interrupted rename of %@ to %@"
                : "Rolled back the interrupted rename of %@ to %@",
          from, to);
    endRename();
}

namespace {

// A list that cannot be read (not a property list, cut short, not a dictionary at its root, a
// folder in its place) is moved aside to NAME.corrupt, replacing an older one, so that nothing in
// it is lost; a fresh empty list takes its place, as for a missing one. Only when the unreadable
// one cannot be moved aside does the list stay off (null) until the next load.
Ref<NSMutableDictionary> loadList(const char* path) {
    if (Ref<NSMutableDictionary> list = NSMutableDictionary::dictionaryWithContentsOfFile(path))
        return list;
    NSFileManager* files = NSFileManager::defaultManager();
    bool isFolder = false;
    // Tells an unreadable list from a missing one: only something that exists has to be moved
    // aside before a fresh list can take the path.
    if (files->fileExistsAtPath(path, &isFolder)) {
        const std::string aside = std::string(path) + ".corrupt";
        Ref<NSError> error;
        // The older copy goes first because moveItemAtPath fails when its destination exists.
        if (files->fileExistsAtPath(aside)) (void)files->removeItemAtPath(aside, nullptr);
        if (!files->moveItemAtPath(path, aside, &error)) {
            NSLog("Could not set aside unreadable %@: %@", make<NSString>(path), error.get());
            return nullptr;
        }
        NSLog("Unreadable %@ set aside as %@", make<NSString>(path), make<NSString>(aside));
    }
    Ref<NSMutableDictionary> fresh = make<NSMutableDictionary>();
    (void)files->createDirectoryAtPath(kTimersFolder, true, storePermissions(), nullptr);
    (void)fresh->writeToFile(path, true); // when this fails, a later change writes it again
    // Returned even if the write failed, so the lists work in memory for this run.
    return fresh;
}

} // namespace

void loadStore() {
    recordingPrefs = loadList(kRemindersFile);
    recordingAutoPrefs = loadList(kAutoPlayFile);
}

std::vector<Ref<NSString>> listMemoNames() {
    std::vector<Ref<NSString>> names;
    Ref<NSArray> entries = NSFileManager::defaultManager()->contentsOfDirectoryAtURL(
        NSURL::fileURLWithPath(kRecordingsFolder), nullptr, 0, nullptr);
    if (!entries) return names;
    for (const Ref<NSObject>& entry : *entries) {
        auto* url = cast<NSURL>(entry.get());
        if (!url) continue;
        Ref<NSString> file = url->lastPathComponent();
        // The listing is asked for with no options, so hidden files come too. Unfiltered,
        // ".b.m4a.part" would show up as a memo called ".b.m4a".
        if (foundation::file::temporaryFileTarget(file->string())) continue;
        names.push_back(file->stringByDeletingPathExtension());
    }
    return names;
}

// A null list counts as written, so callers do not report a failure or undo their change for a
// list that is switched off.
bool writeReminders(Ref<NSError>* error) {
    return !recordingPrefs ||
           recordingPrefs->writeToURL(NSURL::fileURLWithPath(kRemindersFile), error);
}

bool writeAutoPlay(Ref<NSError>* error) {
    return !recordingAutoPrefs ||
           recordingAutoPrefs->writeToURL(NSURL::fileURLWithPath(kAutoPlayFile), error);
}

std::string reasonOf(const NSError* error, const std::string& otherwise) {
    return error ? error->localizedDescriptionText() : otherwise;
}

// Because null removes the key, a caller can undo a change by storing the value it read earlier,
// even when there was none.
void storeEntry(NSMutableDictionary* dictionary, id value, const NSString* key) {
    if (dictionary && key) dictionary->setObject(value, key);
}

id entryOf(const NSDictionary* dictionary, const NSString* key) {
    return dictionary && key ? dictionary->objectForKey(key) : nullptr;
}

bool removeMemoEntries(const NSString* name, Ref<NSError>* error) {
    Ref<NSError> reminders, autoPlay;
    storeEntry(recordingPrefs, nullptr, name);
    // The result is kept instead of returned at once, so that a failure here does not keep the
    // auto-play entry from being removed.
    const bool wroteReminders = writeReminders(&reminders);
    storeEntry(recordingAutoPrefs, nullptr, name);
    const bool wroteAutoPlay = writeAutoPlay(&autoPlay);
    if (wroteReminders && wroteAutoPlay) return true;
    // When both writes failed, the reminders' error is the one passed on.
    NSError::report(error, wroteReminders ? autoPlay : reminders);
    return false;
}

bool deleteMemoFile(const NSString* name, std::string* why) {
    NSFileManager* files = NSFileManager::defaultManager();
    Ref<NSString> path = memoPath(name);
    Ref<NSError> error;
    // Removal is tried without an existence test before it; the file is looked for only after a
    // failure, to choose between the system's reason and "it has no audio file". The lists are not
    // touched here.
    if (files->removeItemAtPath(path, &error)) return true;
    // Nothing removed is no deletion, whatever the reason: the row stays and says so.
    const std::string reason = files->fileExistsAtPath(path)
                                   ? reasonOf(error)
                                   : "it has no audio file " + name->string() + ".m4a";
    NSLog("Could not delete %@: %@", name, make<NSString>(reason));
    if (why) *why = reason;
    return false;
}

} // namespace ondaline
