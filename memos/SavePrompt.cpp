#include "memos/SavePrompt.h"

#include "host/StateFlags.h"
#include "lockscreen/Containers.h"
#include "lockscreen/LayoutPass.h"
#include "memos/MemoNaming.h"
#include "memos/MemoPage.h"
#include "memos/MemoRecorder.h"
#include "memos/MemoStore.h"
#include "memos/Reminders.h"

namespace ondaline {

Ref<UIAlertView> saveRecording;
Ref<UITextField> nameField;

namespace {

std::string defaultName() {
    return freeNumberName(rowTitles());
}

// Moves the scratch recording to the memo of the chosen name and lists it. Returns the name used.
Ref<NSString> keepMemo(const Ref<UITableViewCell>& row) {
    const std::string typed = rt::send(nameField, &UITextField::text);
    Ref<NSString> memo = make<NSString>(saveName(typed, defaultName(), memoNameTaken));
    row->textLabel()->setText(memo);
    (void)NSFileManager::defaultManager()->moveItemAtPath(kScratchMemoPath, memoPath(memo),
                                                          nullptr);
    rt::send(objects, &NSMutableArray::addObject, row.get());
    rt::send(tableView, &UITableView::reloadData);
    return memo;
}

void openReminderPanel() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const double W = screen.size.width, H = screen.size.height;
    grayBoxWithPicker = make<UIView>(CGRectMake(0, H / 3, W, H / 3));
    grayBoxWithPicker->setBackgroundColor(UIColor::grayColor());
    rt::send(foregroundOverlay, &UIView::addSubview, grayBoxWithPicker.get());
    // Before the memo page is built there is no picker and no button to show.
    if (timerPicker) grayBoxWithPicker->addSubview(timerPicker);
    for (UIView* button :
         {static_cast<UIView*>(set.get()), static_cast<UIView*>(deleteButton.get()),
          static_cast<UIView*>(autoPlayButton.get())})
        if (button) rt::send(foregroundOverlay, &UIView::addSubview, button);
}

} // namespace

void presentSavePrompt(id lockScreenView) {
    saveRecording = make<UIAlertView>("Save Recording?", "", lockScreenView, "No",
                                      std::vector<std::string>{"Yes With Reminder", "Yes"});
    saveRecording->setAlertViewStyle(UIAlertViewStylePlainTextInput);
    nameField = saveRecording->textFieldAtIndex(0);
    rt::send(nameField, &UITextField::setTextColor, UIColor::redColor().get());
    rt::send(nameField, &UITextField::setText, foundation::StringArg(defaultName()));
    saveRecording->show();
}

void SBLockScreenView_alertViewClickedButtonAtIndex(id, SEL, id, std::int64_t index) {
    const std::string title = rt::send(saveRecording, &UIAlertView::buttonTitleAtIndex, index);
    Ref<UITableViewCell> row = makeMemoRow(nullptr, false);
    if (title == "Yes") {
        startingRecording = false;
        keepMemo(row);
    }
    if (title == "Yes With Reminder") {
        rt::send(longPressGesture, &UIGestureRecognizer::setEnabled, false);
        inTimerPicker = true;
        openReminderPanel();
        row->textLabel()->setTextColor(UIColor::redColor());
        // The panel acts on the name the memo was actually saved under.
        autoPlayName = keepMemo(row);
    }
    if (title == "No") {
        startingRecording = false;
        (void)NSFileManager::defaultManager()->removeItemAtPath(kScratchMemoPath, nullptr);
    }
}

} // namespace ondaline
