// Hold-to-record: a long press in the middle third of the lock screen records a memo.
//
// When the press begins in the recording zone, metering stops, the element views turn red and
// opaque and the memo recorder starts writing the microphone to the scratch file, its level
// driving the recording-time animation. When the press ends — or the platform cancels it — the
// memo recorder stops, the save prompt appears, the elements take their colour back and metering
// restarts. While a memo is in progress (`startingRecording`) the backlight stays on.
#pragma once

#include "platform/ui/UIKit.h"

namespace ondaline {

// The recording zone for a screen of W × H: from (offset, H/3), (offset + W) wide and H/3 high;
// the offset is the screen width, truncated to a whole number, while the companion's lock screen
// is enabled, else 0. Its top edge is inside, its bottom edge outside.
CGRect recordingZone();

// The recogniser's action on the lock-screen view, for every state change: only began (1) and
// the press's end (ended 3, or cancelled 4) do anything beyond reloading the settings.
void SBLockScreenView_handleLongPressGestureVisualizer(id self, SEL _cmd, id recognizer);

} // namespace ondaline
