// The memo page: built from the lock-screen controller's `-loadView` replacement every time the
// host loads that view. It makes the memo rows from the recordings folder, the memo table with its
// "vMemo's" header, the two-wheel reminder picker and the reminder panel's three buttons; none of
// them is put on screen here (the camera slide-up shows the table, "Yes With Reminder" the panel).
// On the runs before the first display-off or view disappearance it also prepares the store,
// starts the 1.0 s reminder check and starts the visualizer's metering.
#pragma once

#include "memos/MemoLibrary.h"
#include "platform/ui/UIKit.h"

#include <string>
#include <vector>

namespace ondaline {

extern Ref<UIPickerView> timerPicker;
// The reminder panel's buttons "Set", "Delete" and "Auto".
extern Ref<UIButton> setReminderButton;
extern Ref<UIButton> deleteButton;
extern Ref<UIButton> autoPlayButton;
// The repeating 1.0 s reminder check (the phone names the variable like the method it fires).
extern Ref<NSTimer> timerChecker;

inline constexpr double kReminderCheckInterval = 1.0;

// The page's build, run by the controller's `-loadView` replacement (host/Lifecycle.h) after the
// host's own: `firstRunSinceLoad` while the display has not gone off since the add-on was loaded.
void loadMemoPage(id controller, bool firstRunSinceLoad);

// Looks for the reminder panel's "Set" button among the controller view's direct subviews and, when
// one is there, notes it (memoSession.setButtonSeen). With `logTitles` each button's title label
// goes to the log as it is looked at (the memo page's load does so, the display-on does not).
void noteSetButtonOn(id controller, bool logTitles);

// Schedules a new reminder check on `controller`, replacing the reference in `timerChecker`.
void startReminderCheck(id controller);

} // namespace ondaline
