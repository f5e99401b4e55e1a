// The save prompt: "Save Recording?" with an editable name, shown when a hold-to-record press
// ends with a memo recorded. "Yes" keeps the memo under the name and adds its row; "Yes With
// Reminder" does the same with a red row and opens the reminder panel; "No" deletes the memo.
//
// The name field is pre-filled with the numbered default ("Recording n", the free-number rule);
// an empty field saves under it too. A save never overwrites or strands a recording: the name
// actually used is the first free one made from the typed name (MemoNaming.h), and the row is
// titled with it.
#pragma once

#include "platform/ui/UIKit.h"

namespace ondaline {

// The prompt shown last is on screen, waiting for its answer.
bool savePromptShown();

// Shows a new prompt with `lockScreenView` as its delegate. `message` is the alert's message:
// empty for a memo recorded whole, why and how much for one the disk cut short.
void presentSavePrompt(id lockScreenView, const std::string& message = {});

// The prompt's button handler, added to the lock-screen view: decides on the title of the button
// at `index` of the answered prompt, and takes that prompt's name; without an alert argument, of
// the prompt shown last (`memoSession.savePrompt`).
void SBLockScreenView_alertViewClickedButtonAtIndex(id self, SEL _cmd, id alert,
                                                    std::int64_t index);

} // namespace ondaline
