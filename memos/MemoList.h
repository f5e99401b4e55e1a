// The memo list: the data source and delegate of the memo table, added to the lock-screen
// controller. The rows are the long-lived cells of `memoLibrary.rows`, handed to the table as they
// are. Tapping a row expands it from 40 to 121 points, which uncovers its toolbar (share, play,
// rename: the actions on the selected memo); a swipe and "Delete" remove the memo with its
// reminder and auto-play entries and its audio file.
#pragma once

#include "platform/ui/UIKit.h"

namespace ondaline {

inline constexpr double kRowHeight = 40.0;
inline constexpr double kExpandedRowHeight = 121.0;

// The title of the row selected last: the memo the toolbar acts on (`name` on the phone).
extern Ref<NSString> selectedName;
// The share item of the row configured last; the share sheet's anchor on a pad.
extern Ref<UIBarButtonItem> shareButton;

// Every memo row grey and, when `alignLeft`, left-aligned; each changed only if it differs.
void greyAllRows(bool alignLeft);

std::int64_t SBLockScreenViewController_numberOfSections(id self, SEL _cmd, id table);
std::int64_t SBLockScreenViewController_numberOfRows(id self, SEL _cmd, id table,
                                                     std::int64_t section);
Ref<NSObject> SBLockScreenViewController_cellForRow(id self, SEL _cmd, id table, id indexPath);
Ref<NSObject> SBLockScreenViewController_willSelectRow(id self, SEL _cmd, id table, id indexPath);
Ref<NSObject> SBLockScreenViewController_willDeselectRow(id self, SEL _cmd, id table, id indexPath);
void SBLockScreenViewController_didSelectRow(id self, SEL _cmd, id table, id indexPath);
void SBLockScreenViewController_didDeselectRow(id self, SEL _cmd, id table, id indexPath);
void SBLockScreenViewController_didUnhighlightRow(id self, SEL _cmd, id table, id indexPath);
bool SBLockScreenViewController_canEditRow(id self, SEL _cmd, id table, id indexPath);
void SBLockScreenViewController_commitEditingStyle(id self, SEL _cmd, id table, std::int64_t style,
                                                   id indexPath);
double SBLockScreenViewController_heightForRow(id self, SEL _cmd, id table, id indexPath);

} // namespace ondaline
