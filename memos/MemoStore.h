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
// existing auto-play file is then replaced). Everything made gets permissions 0777.
void prepareStore();

// Reads the reminders file into `recordingPrefs`, then the auto-play file into
// `recordingAutoPrefs`. A missing file is made afresh, empty; one that is not a readable
// dictionary is first moved aside to NAME.corrupt (one log line). Null only when an unreadable
// file cannot be moved aside: stores, removals and writes for it are then skipped.
void loadStore();

// The memo names of the recordings folder, in the order the listing returns its entries: each
// entry's last path component without its extension, whatever the entry is. Empty when the
// folder cannot be read.
std::vector<Ref<NSString>> listMemoNames();

// Write the whole dictionary to its file, atomically; nothing when the dictionary is null.
// False when the write failed (the file then holds what it held before).
bool writeReminders();
bool writeAutoPlay();

// A store into a dictionary that may be null; a null value removes the key.
void storeEntry(NSMutableDictionary* dictionary, id value, const NSString* key);
// The entry of a dictionary that may be null.
id entryOf(const NSDictionary* dictionary, const NSString* key);

// Removes the name from `recordingPrefs` and writes the reminders file, then the same for
// `recordingAutoPrefs` and the auto-play file.
void removeMemoEntries(const NSString* name);

// Deletes the memo's audio file. True when it is gone (or was not there); false, with a log
// line, when it is still there.
bool deleteMemoFile(const NSString* name);

} // namespace ondaline
