#include "memos/MemoStore.h"

#include "meter/MeterState.h"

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
    if (!files->fileExistsAtPath(kMeteringFilePath)) {
        files->createDirectoryAtPath(kRecordingsFolder, true, permissions, nullptr);
        files->createFileAtPath(kMeteringFilePath, nullptr, permissions);
    }
    if (!files->fileExistsAtPath(kRemindersFile)) {
        Ref<NSData> empty = emptyDictionaryList();
        files->createFileAtPath(kRemindersFile, empty, permissions);
        files->createFileAtPath(kAutoPlayFile, empty, permissions);
    }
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
    if (files->fileExistsAtPath(path, &isFolder)) {
        const std::string aside = std::string(path) + ".corrupt";
        Ref<NSError> error;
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
        names.push_back(url->lastPathComponent()->stringByDeletingPathExtension());
    }
    return names;
}

bool writeReminders() {
    return !recordingPrefs || recordingPrefs->writeToFile(kRemindersFile, true);
}

bool writeAutoPlay() {
    return !recordingAutoPrefs || recordingAutoPrefs->writeToFile(kAutoPlayFile, true);
}

void storeEntry(NSMutableDictionary* dictionary, id value, const NSString* key) {
    if (dictionary && key) dictionary->setObject(value, key);
}

id entryOf(const NSDictionary* dictionary, const NSString* key) {
    return dictionary && key ? dictionary->objectForKey(key) : nullptr;
}

void removeMemoEntries(const NSString* name) {
    storeEntry(recordingPrefs, nullptr, name);
    writeReminders();
    storeEntry(recordingAutoPrefs, nullptr, name);
    writeAutoPlay();
}

bool deleteMemoFile(const NSString* name) {
    NSFileManager* files = NSFileManager::defaultManager();
    Ref<NSString> path = memoPath(name);
    Ref<NSError> error;
    if (files->removeItemAtPath(path, &error) || !files->fileExistsAtPath(path)) return true;
    NSLog("Could not delete %@: %@", name, error.get());
    return false;
}

} // namespace ondaline
