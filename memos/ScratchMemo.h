// The scratch memo: the file the memo recorder writes each memo into (kScratchMemoPath,
// memos/MemoRecorder.h). The press's save prompt saves it under a name or discards it; a recording
// that an interruption left there (display off, the lock button, page 0, unlock, a window change,
// a respring) is kept as the next free "Recording N" before the next memo records over it.
#pragma once

#include "platform/foundation/Foundation.h"

#include <string>

namespace ondaline {

// Before a memo starts its recorder: the scratch file, when it holds a playable recording that no
// save prompt is waiting for, moves to the first free "Recording N" (one log line) and is listed
// under that name. Answers whether the scratch file may be recorded over.
bool keepInterruptedMemo();

// Moves the scratch recording to the memo `name` ("Yes"). False, with the reason in `error`, when
// the move failed: the recording then stays in the scratch file, unlisted, for the next memo to
// keep.
bool saveScratchMemoAs(const NSString* name, Ref<NSError>* error);
// Deletes the scratch recording ("No"); the result is not looked at.
void discardScratchMemo();

// The save prompt's message for a memo the disk cut short (`cut`, the recorder's recording error):
// why, and how much of it the file holds ("the disk filled: recorded 0:09"); empty for a memo
// recorded whole.
std::string cutShortMessage(const NSError* cut);

} // namespace ondaline
