#include "memos/MemoList.h"

#include "memos/FailureAlert.h"
#include "memos/MemoLibrary.h"
#include "memos/MemoPage.h"
#include "memos/MemoStore.h"
#include "platform/foundation/Foundation.h"

namespace ondaline {

Ref<NSString> selectedName;
Ref<UIBarButtonItem> shareButton;

namespace {

NSIndexPath* pathOf(id indexPath) {
    return cast<NSIndexPath>(indexPath);
}

UITableViewCell* rowAt(std::int64_t index) {
    if (!memoLibrary.rows || index < 0 ||
        static_cast<NSUInteger>(index) >= memoLibrary.rows->count())
        return nullptr;
    return cast<UITableViewCell>(memoLibrary.rows->objectAtIndex(static_cast<NSUInteger>(index)));
}

void setBackgroundIfDifferent(UITableViewCell* row, UIColor* colour) {
    // A row without a background counts as different, so it gets the colour too.
    if (!row->backgroundColor() || !row->backgroundColor()->isEqual(colour))
        row->setBackgroundColor(colour);
}

void setAlignmentIfDifferent(UITableViewCell* row, NSTextAlignment alignment) {
    if (row->textLabel()->textAlignment() != alignment)
        row->textLabel()->setTextAlignment(alignment);
}

// The row's toolbar: share, space, play, space, rename, all aimed at the controller. A row keeps
// one toolbar: the one made for an earlier configuration leaves before the new one comes.
void addToolbar(UITableViewCell* row, id controller) {
    for (const Ref<UIView>& sub : row->contentView()->subviews())
        if (cast<UIToolbar>(sub.get())) sub->removeFromSuperview();
    const double W = UIScreen::mainScreen()->bounds().size.width;
    // The bar spans y 70 to 120: inside an expanded row of 121 points, and wholly below the edge
    // of a collapsed one of 40.
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 70, W, 50));
    toolbar->setBackgroundColor(UIColor::whiteColor());
    row->contentView()->addSubview(toolbar);

    auto item = [&](std::int64_t kind, const char* action) {
        return make<UIBarButtonItem>(kind, controller, action ? rt::sel(action) : nullptr);
    };
    Ref<UIBarButtonItem> share = item(UIBarButtonSystemItemAction, "shareRecording");
    shareButton = share;
    toolbar->setItems({share, item(UIBarButtonSystemItemFlexibleSpace, nullptr),
                       item(UIBarButtonSystemItemPlay, "playRecording"),
                       item(UIBarButtonSystemItemFlexibleSpace, nullptr),
                       item(UIBarButtonSystemItemEdit, "editRecording")},
                      true);
}

} // namespace

void greyAllRows(bool alignLeft) {
    // One colour object serves the whole pass, for both the comparison and the assignment.
    Ref<UIColor> grey = UIColor::grayColor();
    for (UITableViewCell* row : memoRows()) {
        setBackgroundIfDifferent(row, grey);
        if (alignLeft) setAlignmentIfDifferent(row, NSTextAlignmentLeft);
    }
}

std::int64_t SBLockScreenViewController_numberOfSections(id, SEL, id) {
    return 1;
}

std::int64_t SBLockScreenViewController_numberOfRows(id, SEL, id, std::int64_t) {
    return memoLibrary.rows ? static_cast<std::int64_t>(memoLibrary.rows->count()) : 0;
}

Ref<NSObject> SBLockScreenViewController_cellForRow(id self, SEL, id, id indexPath) {
    UITableViewCell* row = rowAt(rt::send(pathOf(indexPath), &NSIndexPath::row));
    if (!row) return nullptr;
    addToolbar(row, self);
    row->setSelectionStyle(UITableViewCellSelectionStyleNone);
    row->setBackgroundColor(UIColor::grayColor());
    // Without clipping, the toolbar at y 70 would draw over the rows below while this one is 40
    // points high.
    row->setClipsToBounds(true);
    return Ref<NSObject>(row);
}

Ref<NSObject> SBLockScreenViewController_willSelectRow(id, SEL, id, id indexPath) {
    // Returning the path unchanged lets the selection go ahead; UIKit takes nil as a refusal.
    return Ref<NSObject>(indexPath);
}

Ref<NSObject> SBLockScreenViewController_willDeselectRow(id, SEL, id, id indexPath) {
    return Ref<NSObject>(indexPath);
}

void SBLockScreenViewController_didSelectRow(id, SEL, id table, id indexPath) {
    NSLog("didSelectRowAtIndexPath");
    const std::int64_t index = rt::send(pathOf(indexPath), &NSIndexPath::row);
    memoLibrary.expandedRow = static_cast<std::int32_t>(index);
    UITableViewCell* selected = rowAt(index);
    selectedName = rowTitle(selected);
    greyAllRows(true);
    if (selected) {
        selected->setBackgroundColor(UIColor::whiteColor());
        selected->textLabel()->setTextAlignment(NSTextAlignmentCenter);
    }
    // Asking the heights again grows the selected row and shrinks the one expanded before.
    auto* t = cast<UITableView>(table);
    rt::send(t, &UITableView::beginUpdates);
    rt::send(t, &UITableView::endUpdates);
}

// Nothing to undo here: the next selection resets the look of all rows itself.
void SBLockScreenViewController_didDeselectRow(id, SEL, id, id) {}

void SBLockScreenViewController_didUnhighlightRow(id, SEL, id, id) {}

bool SBLockScreenViewController_canEditRow(id, SEL, id, id) {
    // UIKit offers the swipe to delete only on rows that may be edited.
    return true;
}

void SBLockScreenViewController_commitEditingStyle(id, SEL, id table, std::int64_t style,
                                                   id indexPath) {
    if (style != UITableViewCellEditingStyleDelete) return;
    NSIndexPath* path = pathOf(indexPath);
    const std::int64_t index = rt::send(path, &NSIndexPath::row);
    if (static_cast<std::int64_t>(memoLibrary.expandedRow) != index) greyAllRows(false);
    memoLibrary.expandedRow = -1;
    UITableViewCell* row = rowAt(index);
    if (!row) return;
    Ref<NSString> key = rowTitle(row);
    // The file goes first: a memo whose file stays (a read-only disk), or that had no file to
    // delete, keeps its row and entries, and an alert says why. On a full disk the file goes
    // (deleting is how space is made) even when the lists then cannot be written.
    std::string why;
    if (!deleteMemoFile(key, &why)) {
        showFailureAlert("Cannot Delete",
                         "\"" + key->string() + "\" could not be deleted: " + why + ".");
        return;
    }
    if (Ref<NSError> error; !removeMemoEntries(key, &error)) reportEntriesKept(key, error);
    removeMemoRowAt(static_cast<NSUInteger>(index));
    if (auto* t = cast<UITableView>(table))
        t->deleteRowsAtIndexPaths(std::vector<Ref<NSIndexPath>>{Ref<NSIndexPath>(path)},
                                  UITableViewRowAnimationLeft);
}

double SBLockScreenViewController_heightForRow(id, SEL, id, id indexPath) {
    const std::int64_t index = rt::send(pathOf(indexPath), &NSIndexPath::row);
    return index == static_cast<std::int64_t>(memoLibrary.expandedRow) ? kExpandedRowHeight
                                                                       : kRowHeight;
}

} // namespace ondaline
