// The memo library: the rows of the memo list, one long-lived table cell per memo, and the
// operations that change them (add a row, list a kept memo, rename a memo with its files and
// entries, remove a row); and the reminder panel over the lock screen, shown by the save prompt and
// hidden by the panel's own actions. The memo page builds the table, the picker and the buttons
// (memos/MemoPage.h), the memo list serves the table (memos/MemoList.h), the store keeps the files
// (memos/MemoStore.h).
#pragma once

#include "platform/ui/UIKit.h"

#include <string>
#include <vector>

namespace ondaline {

// The memo list as the memo page built it (the phone's names in brackets); the reminder and
// auto-play lists it shows are the store's (memos/MemoStore.h).
struct MemoLibrary {
    // One long-lived table cell per memo, in listing order, then the rows saved since [objects].
    Ref<NSMutableArray> rows;
    // The memo table [tableView].
    Ref<UITableView> table;
    // The index of the expanded row, or -1 [expandedRow].
    std::int32_t expandedRow = -1;
};

extern MemoLibrary memoLibrary;

// A memo row: a plain cell, white at half alpha, titled with the name in the system font of 17,
// the title red when `red` (a reminder is pending).
Ref<UITableViewCell> makeMemoRow(const NSString* name, bool red);

// The memo rows of `memoLibrary.rows`, in order (none while the page was never built).
std::vector<UITableViewCell*> memoRows();
// A row's title, as its label holds it.
Ref<NSString> rowTitle(const UITableViewCell* row);

// The titles of the memo rows, in order.
std::vector<std::string> rowTitles();
// Whether a memo already goes by the name: its audio file exists or a row carries it. The scratch
// file's name "a" is always taken.
bool memoNameTaken(const std::string& name);

// Adds the row to the list and reloads the table.
void addMemoRow(const Ref<UITableViewCell>& row);
// Takes the row at `index` out of the list (the caller updates the table).
void removeMemoRowAt(NSUInteger index);
// Lists a kept recording: the row that showed the scratch file, renamed, or a new row.
void listKeptMemo(const Ref<NSString>& name);

// Moves the selected memo (`selectedName`) to `typed`, its entries, its audio file and its rows
// with it, as one transaction that a kill completes or rolls back at the next start. A name that
// cannot be taken, or a step the disk refuses, changes nothing and an alert says why.
void renameSelectedMemo(id controller, const Ref<NSString>& typed);

// Puts the reminder panel over the lock screen: the grey band across the middle third holding the
// picker, and the "Set", "Delete" and "Auto" buttons (those the memo page has built).
void showReminderPanel();
// Takes the panel and its three buttons off the lock screen.
void hideReminderPanel();

} // namespace ondaline
