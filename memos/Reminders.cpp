/*
 * Sets, switches and deletes the reminder of the memo named in memoSession.reminderMemo, and fires
 * reminders that have come due. "Set" turns the picker's two rows into a date in recordingPrefs;
 * timerChecker later compares that date with the clock and passes due memos to fire, which plays
 * or offers the memo and clears its entries. "Set" and the auto-play button change the dictionary
 * first and put the old value back if the file cannot be written. The store must be loaded
 * beforehand, as null lists hold no reminders.
 */
#include "memos/Reminders.h"

#include "lockscreen/LayoutPass.h"
#include "memos/FailureAlert.h"
#include "memos/MemoLibrary.h"
#include "memos/MemoPage.h"
#include "memos/MemoSession.h"
#include "memos/MemoStore.h"
#include "memos/Playback.h"
#include "settings/Preferences.h"

namespace ondaline {

namespace {

// The due date "Set" made last.
Ref<NSDate> dateToRemind;

constexpr std::int64_t kHourRows = 24;
constexpr std::int64_t kMinuteRows = 60;

// With no reminder memo this matches no row, so the loops that use it change nothing.
bool isAutoPlayName(const UITableViewCell* row) {
    return memoSession.reminderMemo && rowTitle(row)->isEqualToString(memoSession.reminderMemo);
}

void setAutoTitle(bool on) {
    rt::send(autoPlayButton, &UIButton::setAttributedTitle, autoTitle(on).get(),
             std::uint64_t{UIControlStateNormal});
}

void blackenAllTitles() {
    Ref<UIColor> black = UIColor::blackColor();
    for (UITableViewCell* row : memoRows())
        if (!row->textLabel()->textColor()->isEqual(black)) row->textLabel()->setTextColor(black);
}

// Due when the current time is past the stored date; anything that is not a date is never due.
bool isDue(id entry, const NSDate* now) {
    auto* due = cast<NSDate>(entry);
    return due && now->timeIntervalSinceDate(due) > 0;
}

void fire(id controller, const Ref<NSString>& memo) {
    // The auto-play entry has to be read before removeMemoEntries below, which erases it together
    // with the reminder.
    if (stringEquals(entryOf(recordingAutoPrefs, memo), kAutoPlayOn)) {
        reminderPlayer = playMemo(memo);
        NSLog("Auto playing %@", memo);
    }
    // Fired once in this run whatever the disk says; a list that cannot be written keeps the
    // entry on disk, so the reminder fires again at the next start.
    if (Ref<NSError> error; !removeMemoEntries(memo, &error))
        NSLog("Could not clear the fired reminder of %@: %@", memo,
              make<NSString>(reasonOf(error)));
    blackenAllTitles();
    reminderAlert =
        make<UIAlertView>(memo, "", controller, "Cancel", std::vector<std::string>{"Play"});
    // Set before the alert is shown, because the "Play" branch of the alert handler takes the memo
    // from here and not from the alert's title.
    nameToPlay = memo;
    reminderAlert->show();
    NSLog("Reminder Triggered = %@", memo);
}

} // namespace

double reminderDelay(std::int64_t hoursRow, std::int64_t minutesRow) {
    // The extra 60 matches the minute labels, which start at 1. Hours row 1 and minutes row 29
    // read "1 hours" and "30 min": 3600 + 1740 + 60 = 5400 s. The range runs from 60 s (rows 0 and
    // 0) to 86400 s (rows 23 and 59).
    const std::int32_t seconds = static_cast<std::int32_t>(hoursRow) * 3600 +
                                 static_cast<std::int32_t>(minutesRow) * 60 + 60;
    return static_cast<double>(seconds);
}

Ref<UIAttributedText> autoTitle(bool on) {
    return make<UIAttributedText>("Auto", UIFont::boldSystemFontOfSize(26),
                                  on ? UIColor::greenColor() : UIColor::redColor());
}

std::int64_t SBLockScreenViewController_numberOfComponents(id, SEL, id) {
    return 2;
}

std::int64_t SBLockScreenViewController_numberOfRowsInComponent(id, SEL, id,
                                                                std::int64_t component) {
    return component == 0 ? kHourRows : component == 1 ? kMinuteRows : 0;
}

Ref<NSObject> SBLockScreenViewController_titleForRow(id, SEL, id, std::int64_t row,
                                                     std::int64_t component) {
    if (component == 0) return NSString::stringWithFormat("%ld hours", row);
    // Row 0 reads "1 min", so the shortest reminder is a minute ahead; reminderDelay adds the same
    // minute, and the two must change together.
    if (component == 1) return NSString::stringWithFormat("%ld min", row + 1);
    return nullptr;
}

void SBLockScreenViewController_setTimerRecording(id, SEL) {
    // Remembered because the flag is cleared before the write is known to succeed; the failure
    // branch puts it back.
    const bool wasStarting = memoSession.pressUnanswered;
    memoSession.pressUnanswered = false;
    const double delay =
        reminderDelay(rt::send(timerPicker, &UIPickerView::selectedRowInComponent, 0),
                      rt::send(timerPicker, &UIPickerView::selectedRowInComponent, 1));
    // The delay counts from the press of "Set", not from the opening of the panel.
    dateToRemind = NSDate::dateWithTimeIntervalSinceNow(delay);
    id before = entryOf(recordingPrefs, memoSession.reminderMemo);
    // Holds a reference to the old date, which the dictionary lets go of when the new one replaces
    // it; the failure branch needs it again.
    Ref<NSObject> kept(before);
    for (UITableViewCell* row : memoRows())
        if (isAutoPlayName(row)) storeEntry(recordingPrefs, dateToRemind, memoSession.reminderMemo);
    // A reminder the disk does not take is no reminder: the list, the row and the panel stay as
    // they were, so that it can be set again or the memo deleted, and an alert says why.
    if (Ref<NSError> error; !writeReminders(&error)) {
        // If there was no reminder before, the kept value is null and this removes the key.
        storeEntry(recordingPrefs, kept.get(), memoSession.reminderMemo);
        memoSession.pressUnanswered = wasStarting;
        showFailureAlert("Cannot Set Reminder",
                         "The reminder of \"" +
                             (memoSession.reminderMemo ? memoSession.reminderMemo->string() : "") +
                             "\" could not be saved: " + reasonOf(error) + ".");
        return;
    }
    hideReminderPanel();
    memoSession.reminderPanelOpen = false;
    // Reached only after a successful write; on failure the panel stays open and the gesture is
    // left as it was.
    rt::send(longPressGesture, &UIGestureRecognizer::setEnabled, true);
    memoSession.setButtonSeen = false;
    // Resets only the button's look for the next time the panel opens; the memo's stored auto-play
    // entry does not change.
    setAutoTitle(false);
}

void SBLockScreenViewController_autoPlayTimerRecording(id, SEL) {
    Ref<NSObject> before(entryOf(recordingAutoPrefs, memoSession.reminderMemo));
    // Keeps the second test from undoing the first. A missing entry or "FALSE" becomes "TRUE" and
    // sets this, so the second test, which now finds "TRUE", is skipped. An entry that was "TRUE"
    // passes the first test by and becomes "FALSE".
    bool switchedOn = false;
    for (UITableViewCell* row : memoRows()) {
        if (!isAutoPlayName(row)) continue;
        id entry = entryOf(recordingAutoPrefs, memoSession.reminderMemo);
        if (!entry || stringEquals(entry, kAutoPlayOff)) {
            storeEntry(recordingAutoPrefs, make<NSString>(kAutoPlayOn), memoSession.reminderMemo);
            setAutoTitle(true);
            switchedOn = true;
        }
        if (stringEquals(entryOf(recordingAutoPrefs, memoSession.reminderMemo), kAutoPlayOn) &&
            !switchedOn) {
            storeEntry(recordingAutoPrefs, make<NSString>(kAutoPlayOff), memoSession.reminderMemo);
            setAutoTitle(false);
        }
    }
    // A change the disk does not take is undone, the button with it, and an alert says why.
    if (Ref<NSError> error; !writeAutoPlay(&error)) {
        storeEntry(recordingAutoPrefs, before.get(), memoSession.reminderMemo);
        // The title follows the restored entry; a missing one shows as off, in red.
        setAutoTitle(stringEquals(before.get(), kAutoPlayOn));
        showFailureAlert("Cannot Change Auto-Play",
                         "Auto-play of \"" +
                             (memoSession.reminderMemo ? memoSession.reminderMemo->string() : "") +
                             "\" could not be saved: " + reasonOf(error) + ".");
    }
}

void SBLockScreenViewController_deleteTimerRecording(id, SEL) {
    setAutoTitle(false);
    memoSession.pressUnanswered = false;
    // A memo whose file could not be deleted keeps its row and entry, and an alert says why; the
    // panel closes anyway.
    std::string why;
    // Having no memo counts as deleted: no alert appears, no row matches below and the panel just
    // closes. It also means that reminderMemo is not null wherever deleted is false.
    const bool deleted =
        !memoSession.reminderMemo || deleteMemoFile(memoSession.reminderMemo, &why);
    if (!deleted)
        showFailureAlert("Cannot Delete", "\"" + memoSession.reminderMemo->string() +
                                              "\" could not be deleted: " + why + ".");
    Ref<NSError> listError;
    bool listWritten = true;
    for (NSUInteger i = 0; deleted && memoLibrary.rows && i < memoLibrary.rows->count(); ++i) {
        auto* row = cast<UITableViewCell>(memoLibrary.rows->objectAtIndex(i));
        if (!row || !isAutoPlayName(row)) continue;
        storeEntry(recordingAutoPrefs, nullptr, memoSession.reminderMemo);
        setAutoTitle(false);
        // The write stands left of the && so that it runs even after an earlier failure, while one
        // failure keeps the result false.
        listWritten = writeAutoPlay(&listError) && listWritten;
        removeMemoRowAt(i);
    }
    // The audio file is already gone by now, so a failed list write is reported and not undone.
    if (!listWritten) reportEntriesKept(memoSession.reminderMemo, listError);
    hideReminderPanel();
    memoSession.reminderPanelOpen = false;
    memoSession.setButtonSeen = false;
    rt::send(memoLibrary.table, &UITableView::reloadData);
}

// Goes through the audio files instead of the dictionary, so an entry whose memo file is gone does
// not fire. The names are a separate list, which lets fire remove entries while the loop runs. All
// memos are measured against one reading of the clock.
void SBLockScreenViewController_timerChecker(id self, SEL) {
    Ref<NSDate> now = NSDate::date();
    for (const Ref<NSString>& memo : listMemoNames()) {
        id entry = entryOf(recordingPrefs, memo);
        if (!entry || !isDue(entry, now)) continue;
        // Clears the entry in memory even when the disk write fails, so the next check in this run
        // does not fire it again.
        fire(self, memo);
    }
}

} // namespace ondaline
