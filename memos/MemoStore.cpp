#include "memos/MemoStore.h"

#include "meter/MeterState.h"

namespace ondaline {

Ref<NSMutableDictionary> recordingPrefs;
Ref<NSMutableDictionary> recordingAutoPrefs;

namespace {

Ref<NSDictionary> openPermissions() {
    return make<NSDictionary>(std::initializer_list<NSDictionary::Pair>{
        {NSFilePosixPermissions, NSNumber::numberWithInteger(0777)}});
}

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
    Ref<NSDictionary> permissions = openPermissions();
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

void loadStore() {
    recordingPrefs = NSMutableDictionary::dictionaryWithContentsOfFile(kRemindersFile);
    recordingAutoPrefs = NSMutableDictionary::dictionaryWithContentsOfFile(kAutoPlayFile);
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

void writeReminders() {
    // The result is not looked at: a failed write leaves the memory as changed.
    if (recordingPrefs) (void)recordingPrefs->writeToFile(kRemindersFile, true);
}

void writeAutoPlay() {
    if (recordingAutoPrefs) (void)recordingAutoPrefs->writeToFile(kAutoPlayFile, true);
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

void deleteMemoFile(const NSString* name) {
    (void)NSFileManager::defaultManager()->removeItemAtPath(memoPath(name), nullptr);
}

} // namespace ondaline
