// The memo library's files: one folder of audio files and two property lists beside it.
//
// There is no index: a memo exists exactly when its audio file is in the recordings folder, and
// its name is the file name without the extension. The reminders file maps a memo name to the
// date its reminder is due, the auto-play file maps it to "TRUE" or "FALSE". Both are read into
// `recordingPrefs` and `recordingAutoPrefs` when the memo page is built, changed in memory and
// written back whole, atomically, after each change. A file that cannot be read is set aside as
// NAME.corrupt and a fresh empty one is made (loadStore).
#pragma once

#include "platform/foundation/Foundation.h"

#include <vector>

namespace ondaline {

inline constexpr const char* kTimersFolder = "/var/mobile/Library/Ondaline/timers";
inline constexpr const char* kRecordingsFolder = "/var/mobile/Library/Ondaline/timers/recordings/";
inline constexpr const char* kRemindersFile =
    "/var/mobile/Library/Ondaline/timers/OndalineTimers.plist";
inline constexpr const char* kAutoPlayFile =
    "/var/mobile/Library/Ondaline/timers/OndalineAuto.plist";
inline constexpr const char* kMemoPathFormat =
    "/var/mobile/Library/Ondaline/timers/recordings/%@.m4a";
// The intent record of a rename in progress: written before its first step, removed after its
// last, so that a rename a kill interrupted is completed or rolled back at the next start.
inline constexpr const char* kRenameJournal =
    "/var/mobile/Library/Ondaline/timers/OndalineRename.plist";
inline constexpr const char* kAutoPlayOn = "TRUE";
inline constexpr const char* kAutoPlayOff = "FALSE";

// The reminders file in memory: memo name to due date.
extern Ref<NSMutableDictionary> recordingPrefs;
// The auto-play file in memory: memo name to "TRUE" or "FALSE".
extern Ref<NSMutableDictionary> recordingAutoPrefs;

// The permissions the store asks for what it creates: 0777, less the process's creation mask.
Ref<NSDictionary> storePermissions();

// The audio file of a memo: the recordings folder, the name, ".m4a".
Ref<NSString> memoPath(const NSString* name);

// First-run preparation: the recordings folder and an empty metering file when the metering file
// is missing; both property lists as empty dictionaries when the reminders file is missing (an
// existing auto-play file is then replaced). Everything made gets permissions 0777. Then what a
// kill left behind is put right: a rename in progress is completed or rolled back
// (recoverRename), and the platform's temporary files are cleaned up (cleanUpTemporaries).
void prepareStore();

// The platform's temporary files in the store's folders (a recording's stop-time rewrite
// ".NAME.part", an atomic write's ".NAME.tmp-..."): a ".part" whose NAME is missing is finished
// (renamed to NAME) when it plays, every other one removed. One log line each.
void cleanUpTemporaries();

// A rename journalled: beginRename writes the intent record (both names and the entries both
// names have in the lists now), durably, before the rename's first step; endRename removes it
// after the last. False, with the reason, when the record cannot be written: nothing is renamed.
bool beginRename(const NSString* from, const NSString* to, Ref<NSError>* error);
void endRename();
// At start: an intent record left by a kill is carried out to whichever end the audio file
// reached. When the file has the new name the entries follow it; otherwise both names get
// their entries back as they were. Then the record goes.
void recoverRename();

// Reads the reminders file into `recordingPrefs`, then the auto-play file into
// `recordingAutoPrefs`. A missing file is made afresh, empty; one that is not a readable
// dictionary is first moved aside to NAME.corrupt (one log line). Null only when an unreadable
// file cannot be moved aside: stores, removals and writes for it are then skipped.
void loadStore();

// The memo names of the recordings folder, in the order the listing returns its entries: each
// entry's last path component without its extension, whatever the entry is, except the
// platform's own temporary files (".NAME.part", ".NAME.tmp-..."), which are no memos. Empty when
// the folder cannot be read.
std::vector<Ref<NSString>> listMemoNames();

// Write the whole dictionary to its file, atomically and durably (the file synced before its
// rename, the folder after); nothing when the dictionary is null. False when the write failed
// (the file then holds what it held before), with the reason in `error` when given.
bool writeReminders(Ref<NSError>* error = nullptr);
bool writeAutoPlay(Ref<NSError>* error = nullptr);

// A store into a dictionary that may be null; a null value removes the key.
void storeEntry(NSMutableDictionary* dictionary, id value, const NSString* key);
// The entry of a dictionary that may be null.
id entryOf(const NSDictionary* dictionary, const NSString* key);

// Removes the name from `recordingPrefs` and writes the reminders file, then the same for
// `recordingAutoPrefs` and the auto-play file. False, with the first failure's reason in `error`
// when given, when a list could not be written: the entries stay removed in memory, and the next
// write of that list that succeeds removes them from its file too.
bool removeMemoEntries(const NSString* name, Ref<NSError>* error = nullptr);

// Deletes the memo's audio file, durably. True when this call removed it; false, with a log line
// and the reason in `why` when given, when there was no such file to delete (a row whose file
// was removed outside the library, or whose file has another extension) or it could not be
// removed.
bool deleteMemoFile(const NSString* name, std::string* why = nullptr);

// The text of an error for a message: its description, or `otherwise` for none.
std::string reasonOf(const NSError* error, const std::string& otherwise = "unknown error");

} // namespace ondaline
