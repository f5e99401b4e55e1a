// Hold-to-record: a long press in the middle third of the lock screen records a memo.
//
// When the press begins in the recording zone, metering stops, the element views turn red and
// opaque and the memo recorder starts writing the microphone to the scratch file, its level
// driving the recording-time animation. When the press ends — or the platform cancels it — the
// memo recorder stops, the save prompt appears, the elements take their colour back and metering
// restarts. While a memo is in progress the backlight stays on (memoHoldsBacklight).
//
// Whether a memo is recording is the add-on's own state (memoRecording()), not the look of the
// element views, so a "visibility" of 1 records like any other. The events that stop the memo
// recorder without a prompt (display off, the lock button, page 0, unlock, a window change, a
// respring) leave its recording in the scratch file; before the next memo would record over it,
// that recording is kept as the next free "Recording N" (memos/ScratchMemo.h).
#pragma once

#include "platform/ui/UIKit.h"

namespace ondaline {

// The recording zone for a screen of W × H: from (offset, H/3), (offset + W) wide and H/3 high;
// the offset is the screen width, truncated to a whole number, while the companion's lock screen
// is enabled, else 0. Its top edge is inside, its bottom edge outside.
CGRect recordingZone();

// A memo is recording now: its press started the memo recorder and nothing has stopped it.
bool memoRecording();

// A memo holds the backlight on: its press is unanswered (memos/MemoSession.h) and its memo
// records, waits for its save prompt, or has the reminder panel open. A memo that an interruption
// stopped holds nothing.
bool memoHoldsBacklight();

// The display turned off (after both recorders stopped): a memo in progress ends without a prompt
// and every element view takes the tint colour and the "visibility" alpha back.
void endMemoSessionAtDisplayOff();
// The controller's view disappeared: the press, its memo and its reminder panel are forgotten.
void abandonMemoSession();

// The recogniser's action on the lock-screen view, for every state change: only began (1) and
// the press's end (ended 3, or cancelled 4) do anything beyond reloading the settings.
void SBLockScreenView_handleLongPressGestureVisualizer(id self, SEL _cmd, id recognizer);

} // namespace ondaline
