// The memo session: one hold-to-record press and what follows it, up to the answer of its save
// prompt and the close of its reminder panel: its flags, its prompt and its panel. The phone's
// name of each member is in brackets.
//
// Who sets and clears each flag:
// - `pressUnanswered`: set by a press that begins in the recording zone; cleared by the save
//   prompt's "Yes" and "No" (and a "Yes With Reminder" that could not save), the reminder panel's
//   "Set" and "Delete", the controller's view disappearing.
// - `memoStarted`: set when the press's memo recorder starts; cleared by the press's end, the
//   display turning off, the view disappearing.
// - `reminderPanelOpen`: set by "Yes With Reminder"; cleared by "Set", "Delete", the view
//   disappearing.
// - `setButtonSeen`: set by a display-on or a memo page load that finds "Set" on the controller's
//   view; cleared by "Set" and "Delete".
#pragma once

#include "platform/ui/UIKit.h"

namespace ondaline {

struct MemoSession {
    // A press began in the recording zone and its memo is not settled yet: the prompt is not
    // answered or the reminder panel not closed [startingRecording].
    bool pressUnanswered = false;
    // The press started the memo recorder and neither its end nor an interruption has come since
    // [memoInProgress]. Whether a memo records now is memoRecording() (memos/HoldToRecord.h).
    bool memoStarted = false;
    // "Yes With Reminder" opened the reminder panel over the lock screen [inTimerPicker].
    bool reminderPanelOpen = false;
    // The reminder panel's "Set" button was seen on the controller's view at a display-on or a
    // memo page load [showingPicker]; metering does not start while it is.
    bool setButtonSeen = false;

    // The save prompt shown last and its name field [savePromptAlert, nameField].
    Ref<UIAlertView> savePrompt;
    Ref<UITextField> nameField;
    // The reminder panel's grey band behind the picker [reminderPanel], and the memo the panel
    // acts on, set when the save prompt opens it [autoPlayName].
    Ref<UIView> reminderPanel;
    Ref<NSString> reminderMemo;
};

extern MemoSession memoSession;

} // namespace ondaline
