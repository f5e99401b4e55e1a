#include "memos/MemoLibrary.h"

#include "lockscreen/LockScreenViews.h"
#include "memos/FailureAlert.h"
#include "memos/MemoList.h"
#include "memos/MemoNaming.h"
#include "memos/MemoPage.h"
#include "memos/MemoRecorder.h"
#include "memos/MemoSession.h"
#include "memos/MemoStore.h"
#include "memos/Reminders.h"

#include <algorithm>

namespace ondaline {

MemoLibrary memoLibrary;

namespace {

// A copy of a list that may be null, to put back when a rename fails.
Ref<NSMutableDictionary> copyOf(const NSMutableDictionary* list) {
    return list ? make<NSMutableDictionary>(*list) : nullptr;
}

Ref<UIAlertView> renameRefusedAlert;

// Tells why a rename was refused, as the phone's apps do: an alert with one "OK".
void showRenameRefusal(RenameRefusal refusal, const std::string& typed, const std::string& kept) {
    std::string message;
    switch (refusal) {
    case RenameRefusal::Empty:
        message = "A memo needs a name.";
        break;
    case RenameRefusal::NotAFileName:
        message = "\"" + typed +
                  "\" cannot be a memo's name: a name may not be \".\" or \"..\", "
                  "hold a \"/\", or be longer than " +
                  std::to_string(kMaxFileNameBytes - 4) + " bytes.";
        break;
    case RenameRefusal::Taken:
        message = "A memo named \"" + typed + "\" already exists.";
        break;
    case RenameRefusal::None:
        return;
    }
    renameRefusedAlert =
        make<UIAlertView>("Cannot Rename", message + " \"" + kept + "\" keeps its name.", nullptr,
                          "OK", std::vector<std::string>{});
    renameRefusedAlert->show();
}

// The name the scratch file's row carries when the list was built from the folder.
Ref<NSString> scratchName() {
    return make<NSString>(kScratchMemoName);
}

} // namespace

Ref<UITableViewCell> makeMemoRow(const NSString* name, bool red) {
    Ref<UITableViewCell> row = make<UITableViewCell>();
    row->setBackgroundColor(UIColor::colorWithRed(1.0, 1.0, 1.0, 0.5));
    row->textLabel()->setText(name);
    row->textLabel()->setFont(UIFont::systemFontOfSize(17));
    if (red) row->textLabel()->setTextColor(UIColor::redColor());
    return row;
}

std::vector<UITableViewCell*> memoRows() {
    std::vector<UITableViewCell*> rows;
    if (!memoLibrary.rows) return rows;
    for (const Ref<NSObject>& o : *memoLibrary.rows)
        if (auto* row = cast<UITableViewCell>(o.get())) rows.push_back(row);
    return rows;
}

Ref<NSString> rowTitle(const UITableViewCell* row) {
    if (!row || !row->textLabel()) return make<NSString>();
    return make<NSString>(row->textLabel()->text());
}

std::vector<std::string> rowTitles() {
    std::vector<std::string> titles;
    for (UITableViewCell* row : memoRows())
        titles.push_back(rowTitle(row)->string());
    return titles;
}

bool memoNameTaken(const std::string& name) {
    if (name == kScratchMemoName) return true; // the next memo records over it
    if (NSFileManager::defaultManager()->fileExistsAtPath(memoPath(make<NSString>(name))))
        return true;
    const std::vector<std::string> titles = rowTitles();
    return std::find(titles.begin(), titles.end(), name) != titles.end();
}

void addMemoRow(const Ref<UITableViewCell>& row) {
    rt::send(memoLibrary.rows, &NSMutableArray::addObject, row.get());
    rt::send(memoLibrary.table, &UITableView::reloadData);
}

void removeMemoRowAt(NSUInteger index) {
    memoLibrary.rows->removeObjectAtIndex(index);
}

void listKeptMemo(const Ref<NSString>& name) {
    Ref<NSString> scratch = scratchName();
    bool renamed = false;
    for (UITableViewCell* row : memoRows())
        if (!renamed && rowTitle(row)->isEqualToString(scratch)) {
            row->textLabel()->setText(name);
            renamed = true;
        }
    if (!renamed)
        rt::send(memoLibrary.rows, &NSMutableArray::addObject, makeMemoRow(name, false).get());
    rt::send(memoLibrary.table, &UITableView::reloadData);
}

// Moves the selected memo to the typed name: both entries, the audio file, then the rows. A name
// that is empty, cannot be a file name or is already a memo's is refused with an alert saying why,
// and nothing changes, so no memo's file or entries are ever overwritten. The rename is journalled
// (beginRename): the intent record is written first, then the entries, then the file moved, then
// the record removed, so that a kill at any step is completed or rolled back at the next start.
// When a step fails (a full or read-only disk) the lists and their files are put back as they
// were, the rows keep the old name, and the "Cannot Rename" alert says why.
void renameSelectedMemo(id controller, const Ref<NSString>& typed) {
    if (!selectedName) return;
    Ref<NSString> oldPath = memoPath(selectedName);
    if (RenameRefusal refusal = renameRefusal(typed->string(), memoNameTaken);
        refusal != RenameRefusal::None) {
        showRenameRefusal(refusal, typed->string(), selectedName->string());
        return;
    }
    Ref<NSString> newPath = memoPath(typed);
    auto refuse = [&](const std::string& reason) {
        showFailureAlert("Cannot Rename", "\"" + selectedName->string() +
                                              "\" could not be renamed: " + reason + ". \"" +
                                              selectedName->string() + "\" keeps its name.");
    };
    Ref<NSError> error;
    if (!beginRename(selectedName, typed, &error)) {
        refuse(reasonOf(error));
        return;
    }

    Ref<NSMutableDictionary> reminders = copyOf(recordingPrefs);
    Ref<NSMutableDictionary> autoPlay = copyOf(recordingAutoPrefs);
    for (NSMutableDictionary* entries : {recordingPrefs.get(), recordingAutoPrefs.get()}) {
        storeEntry(entries, entryOf(entries, selectedName), typed);
        storeEntry(entries, nullptr, selectedName);
    }
    const bool moved = writeReminders(&error) && writeAutoPlay(&error) &&
                       NSFileManager::defaultManager()->moveItemAtPath(oldPath, newPath, &error);
    if (!moved) {
        recordingPrefs = reminders;
        recordingAutoPrefs = autoPlay;
        const bool restored = writeReminders() && writeAutoPlay();
        NSLog("Could not rename %@: %@", selectedName, make<NSString>(reasonOf(error)));
        // A record whose lists could not be put back stays: the next start rolls them back.
        if (restored)
            endRename();
        else
            NSLog("Could not write back the reminders of %@", selectedName);
        refuse(reasonOf(error));
        return;
    }
    endRename();

    for (UITableViewCell* row : memoRows()) {
        if (!rowTitle(row)->isEqualToString(selectedName)) continue;
        rt::send(timerChecker, &NSTimer::invalidate);
        row->textLabel()->setText(typed);
    }
    selectedName = typed;
    startReminderCheck(controller);
    rt::send(memoLibrary.table, &UITableView::beginUpdates);
    rt::send(memoLibrary.table, &UITableView::endUpdates);
}

void showReminderPanel() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const double W = screen.size.width, H = screen.size.height;
    memoSession.reminderPanel = make<UIView>(CGRectMake(0, H / 3, W, H / 3));
    memoSession.reminderPanel->setBackgroundColor(UIColor::grayColor());
    rt::send(lockScreenViews.foregroundOverlay, &UIView::addSubview,
             memoSession.reminderPanel.get());
    // Before the memo page is built there is no picker and no button to show.
    if (timerPicker) memoSession.reminderPanel->addSubview(timerPicker);
    for (UIView* button :
         {static_cast<UIView*>(setReminderButton.get()), static_cast<UIView*>(deleteButton.get()),
          static_cast<UIView*>(autoPlayButton.get())})
        if (button) rt::send(lockScreenViews.foregroundOverlay, &UIView::addSubview, button);
}

void hideReminderPanel() {
    for (UIView* view : {memoSession.reminderPanel.get(), static_cast<UIView*>(deleteButton.get()),
                         static_cast<UIView*>(setReminderButton.get()),
                         static_cast<UIView*>(autoPlayButton.get())})
        rt::send(view, &UIView::removeFromSuperview);
}

} // namespace ondaline
