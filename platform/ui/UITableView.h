// A table: a vertical scroll view of rows in sections, filled by a data source and steered by a
// delegate, both weak and both asked through the runtime with the phone's selectors and
// encodings, each only when it implements the method:
//   data source  numberOfSectionsInTableView:            "q@:@"    (1 when not implemented)
//                tableView:numberOfRowsInSection:         "q@:@q"   (required)
//                tableView:cellForRowAtIndexPath:         "@@:@@"   (required)
//                tableView:canEditRowAtIndexPath:         "B@:@@"   (true when not implemented)
//                tableView:commitEditingStyle:forRowAtIndexPath:   "v@:@q@"
//   delegate     tableView:heightForRowAtIndexPath:       "d@:@@"   (rowHeight otherwise)
//                tableView:editingStyleForRowAtIndexPath: "q@:@@"   (delete otherwise)
//                tableView:willSelectRowAtIndexPath:      "@@:@@"   (null cancels)
//                tableView:willDeselectRowAtIndexPath:    "@@:@@"   (null keeps it selected)
//                tableView:didSelectRowAtIndexPath: / didDeselect... / didHighlight... /
//                tableView:didUnhighlightRowAtIndexPath:  "v@:@@"
// The delegate is the scroll view's delegate, as on the phone.
//
// `reloadData` asks the counts, every row's height and every row's cell, and lays the cells out
// as subviews: the header view at the top (as wide as the table, its own height), then the rows
// of each section in order, each as wide as the table and as high as its height. The table keeps
// the cells it was given (there is no reuse queue: a data source that hands out long-lived cells
// gets the same objects back). The content size follows the rows. A table that was never loaded
// loads itself at its first layout or query.
//
// `beginUpdates`/`endUpdates` ask the heights again at the outermost end and lay the rows out
// anew, so a changed height moves the rows below. `deleteRowsAtIndexPaths` removes the rows' cells
// at once, keeps the selection on its row, and asks the counts again: a data source whose counts
// do not match the deletion is reported in the system log and the table reloads (where the phone
// would raise).
//
// The device selects with `tapRowAtIndexPath` (or a touch on the row through the window): the
// row is highlighted, the delegate is asked willSelect (its answer may redirect or cancel), the
// row selected before is deselected through willDeselect/didDeselect, the row is selected, the
// highlight goes (didUnhighlight) and didSelect follows. Tapping the selected row again selects
// it again (willSelect, didSelect): a single-selection table does not toggle.
// `swipeToDeleteRowAtIndexPath` is the swipe and the confirming tap on "Delete": offered when the
// data source implements the commit method and canEdit allows it, it sends the commit with the
// delete style (1). Code's own selectRowAtIndexPath/deselectRowAtIndexPath tell no delegate.
#pragma once

#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITableViewCell.h"

#include "platform/foundation/NSArray.h"

#include <cstdint>
#include <vector>

enum UITableViewStyle : std::int64_t {
    UITableViewStylePlain = 0,
    UITableViewStyleGrouped = 1,
};

enum UITableViewRowAnimation : std::int64_t {
    UITableViewRowAnimationFade = 0,
    UITableViewRowAnimationRight = 1,
    UITableViewRowAnimationLeft = 2,
    UITableViewRowAnimationTop = 3,
    UITableViewRowAnimationBottom = 4,
    UITableViewRowAnimationNone = 5,
    UITableViewRowAnimationMiddle = 6,
    UITableViewRowAnimationAutomatic = 100,
};

enum UITableViewScrollPosition : std::int64_t {
    UITableViewScrollPositionNone = 0,
    UITableViewScrollPositionTop = 1,
    UITableViewScrollPositionMiddle = 2,
    UITableViewScrollPositionBottom = 3,
};

enum UITableViewCellSeparatorStyle : std::int64_t {
    UITableViewCellSeparatorStyleNone = 0,
    UITableViewCellSeparatorStyleSingleLine = 1,
    UITableViewCellSeparatorStyleSingleLineEtched = 2,
};

class UITableView : public UIScrollView {
    RT_DECLARE_CLASS(UITableView)
public:
    UITableView();
    // initWithFrame:style:
    UITableView(CGRect frame, std::int64_t style);
    explicit UITableView(CGRect frame) : UITableView(frame, UITableViewStylePlain) {}
    ~UITableView() override;

    // initWithFrame:style: for a table made by class_createInstance; answers the table.
    using UIView::initWithFrame;
    UITableView* initWithFrame(CGRect frame, std::int64_t style);

    [[nodiscard]] UITableViewStyle style() const { return style_; }
    [[nodiscard]] id dataSource() const { return dataSource_.get(); }
    void setDataSource(id dataSource);

    [[nodiscard]] UIView* tableHeaderView() const { return header_.get(); }
    void setTableHeaderView(UIView* view);
    // The height of rows whose delegate does not answer heightForRowAtIndexPath (44 by default).
    [[nodiscard]] double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    [[nodiscard]] std::int64_t separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(std::int64_t style) { separatorStyle_ = style; }
    [[nodiscard]] bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    [[nodiscard]] bool allowsMultipleSelectionDuringEditing() const { return multipleEditing_; }
    void setAllowsMultipleSelectionDuringEditing(bool allows) { multipleEditing_ = allows; }

    // ---- Data ----
    void reloadData();
    void beginUpdates();
    void endUpdates();
    void deleteRowsAtIndexPaths(const std::vector<Ref<NSIndexPath>>& indexPaths,
                                std::int64_t animation);
    // The same with an array of NSIndexPath (other elements are ignored).
    void deleteRowsAtIndexPaths(const NSArray* indexPaths, std::int64_t animation);

    // The counts as last asked (loading the table first if it never was).
    std::int64_t numberOfSections();
    // 0 for a section that does not exist.
    std::int64_t numberOfRowsInSection(std::int64_t section);
    // The cell of a loaded row, or null.
    UITableViewCell* cellForRowAtIndexPath(const NSIndexPath* indexPath);
    Ref<NSIndexPath> indexPathForCell(const UITableViewCell* cell);
    // The row at a point in the table's coordinates (content coordinates), or null.
    Ref<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
    // The row's rectangle in the table's coordinates; the zero rectangle for no such row.
    CGRect rectForRowAtIndexPath(const NSIndexPath* indexPath);
    // The cells whose rows intersect the visible part of the table, in row order.
    std::vector<Ref<UITableViewCell>> visibleCells();

    // ---- Selection ----
    [[nodiscard]] Ref<NSIndexPath> indexPathForSelectedRow() const { return selected_; }
    // Selects without telling the delegate; null deselects. A scroll position other than none
    // scrolls the row into view.
    void selectRowAtIndexPath(const NSIndexPath* indexPath, bool animated,
                              std::int64_t scrollPosition);
    void deselectRowAtIndexPath(const NSIndexPath* indexPath, bool animated);
    void scrollToRowAtIndexPath(const NSIndexPath* indexPath, std::int64_t scrollPosition,
                                bool animated);

    // ---- The device ----
    // The user's tap on a row (see the header comment); true when a row ended up selected.
    bool tapRowAtIndexPath(const NSIndexPath* indexPath);
    // The user's swipe and "Delete" on a row; true when the commit was sent.
    bool swipeToDeleteRowAtIndexPath(const NSIndexPath* indexPath);

    void touchesBegan(UITouch* touch, UIEvent* event) override;
    void touchesMoved(UITouch* touch, UIEvent* event) override;
    void touchesEnded(UITouch* touch, UIEvent* event) override;
    void touchesCancelled(UITouch* touch, UIEvent* event) override;

protected:
    void nativeLayoutSubviews() override;

private:
    struct Row {
        Ref<UITableViewCell> cell;
        double height = 0;
        double y = 0;
    };

    void ensureLoaded();
    [[nodiscard]] Row* rowAt(const NSIndexPath* indexPath);
    void askHeights();
    void layoutRows();
    std::int64_t askSectionCount();
    std::int64_t askRowCount(std::int64_t section);
    Ref<UITableViewCell> askCell(NSIndexPath* indexPath);
    double askHeight(NSIndexPath* indexPath);
    // A will... question: the path unchanged when the delegate does not ask it.
    Ref<NSIndexPath> askWill(const char* selector, NSIndexPath* indexPath);
    void tell(const char* selector, NSIndexPath* indexPath);
    void highlight(NSIndexPath* indexPath, bool on);
    bool finishTap(NSIndexPath* indexPath);

    UITableViewStyle style_ = UITableViewStylePlain;
    Weak<NSObject> dataSource_;
    Ref<UIView> header_;
    std::vector<std::vector<Row>> sections_;
    Ref<NSIndexPath> selected_;
    double rowHeight_ = 44;
    std::int64_t separatorStyle_ = UITableViewCellSeparatorStyleSingleLine;
    bool allowsSelection_ = true;
    bool multipleEditing_ = false;
    bool loaded_ = false;
    bool reloading_ = false;
    int updateDepth_ = 0;

    // The finger on a row, until it lifts or moves too far to be a tap.
    Ref<NSIndexPath> touchRow_;
    CGPoint touchStart_;
};
