#include "memos/SavePrompt.h"

#include "lockscreen/LayoutPass.h"
#include "lockscreen/LockScreenViews.h"
#include "memos/FailureAlert.h"
#include "memos/MemoLibrary.h"
#include "memos/MemoNaming.h"
#include "memos/MemoPage.h"
#include "memos/MemoRecorder.h"
#include "memos/MemoSession.h"
#include "memos/MemoStore.h"
#include "memos/Reminders.h"
#include "memos/ScratchMemo.h"

namespace ondaline {

namespace {

std::string defaultName() {
    return freeNumberName(rowTitles());
}

// Moves the scratch recording to the memo of the name typed into the prompt and lists it.
// Returns the name used, or null when the move failed: the recording then stays in the scratch
// file, unlisted, and the next memo keeps it before it records (HoldToRecord.h).
Ref<NSString> keepMemo(UIAlertView* prompt, const Ref<UITableViewCell>& row) {
    const std::string typed = rt::send(prompt->textFieldAtIndex(0), &UITextField::text);
    Ref<NSString> memo = make<NSString>(saveName(typed, defaultName(), memoNameTaken));
    Ref<NSError> error;
    if (!saveScratchMemoAs(memo, &error)) {
        NSLog("Could not save the memo: %@", error.get());
        showFailureAlert("Cannot Save", "The memo could not be saved as \"" + memo->string() +
                                            "\": " + reasonOf(error) +
                                            ". Its recording is kept and saved when the next "
                                            "memo starts.");
        return nullptr;
    }
    row->textLabel()->setText(memo);
    addMemoRow(row);
    return memo;
}

} // namespace

bool savePromptShown() {
    return rt::send(memoSession.savePrompt, &UIAlertView::isVisible);
}

void presentSavePrompt(id lockScreenView, const std::string& message) {
    memoSession.savePrompt =
        make<UIAlertView>("Save Recording?", message, lockScreenView, "No",
                          std::vector<std::string>{"Yes With Reminder", "Yes"});
    memoSession.savePrompt->setAlertViewStyle(UIAlertViewStylePlainTextInput);
    memoSession.nameField = memoSession.savePrompt->textFieldAtIndex(0);
    rt::send(memoSession.nameField, &UITextField::setTextColor, UIColor::redColor().get());
    rt::send(memoSession.nameField, &UITextField::setText, foundation::StringArg(defaultName()));
    memoSession.savePrompt->show();
}

void SBLockScreenView_alertViewClickedButtonAtIndex(id, SEL, id alert, std::int64_t index) {
    // The answered prompt's own buttons and name, whichever prompt was shown last.
    Ref<UIAlertView> prompt(cast<UIAlertView>(alert));
    if (!prompt) prompt = memoSession.savePrompt;
    if (!prompt) return;
    const std::string title = prompt->buttonTitleAtIndex(index);
    Ref<UITableViewCell> row = makeMemoRow(nullptr, false);
    if (title == "Yes") {
        memoSession.pressUnanswered = false;
        keepMemo(prompt, row);
    }
    if (title == "Yes With Reminder") {
        row->textLabel()->setTextColor(UIColor::redColor());
        // The panel acts on the name the memo was actually saved under; a memo that could not be
        // saved gets no panel.
        memoSession.reminderMemo = keepMemo(prompt, row);
        if (!memoSession.reminderMemo) {
            memoSession.pressUnanswered = false;
            return;
        }
        rt::send(longPressGesture, &UIGestureRecognizer::setEnabled, false);
        memoSession.reminderPanelOpen = true;
        showReminderPanel();
    }
    if (title == "No") {
        memoSession.pressUnanswered = false;
        discardScratchMemo();
    }
}

} // namespace ondaline
