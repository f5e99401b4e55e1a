/*
 * Shows rows by asking the data source for the whole table at once and keeping a cell, a height
 * and a top edge per row in sections_. reloadData builds this model, on demand through
 * ensureLoaded, and layoutRows turns the heights into frames and a content size. While reloading_
 * is set, a nested reload request is turned away. A touch highlights a row and ends in finishTap
 * unless the finger moves far enough to count as scrolling. Data source and delegate methods can
 * change the rows, so a Row pointer must not be kept across such a call.
 */
#include "platform/ui/UITableView.h"

#include "platform/ui/DelegateCall.h"
#include "platform/ui/TargetAction.h"
#include "platform/ui/UITouch.h"

#include "platform/foundation/SystemLog.h"

#include <algorithm>
#include <cmath>
#include <string>

RT_DEFINE_CLASS(UITableView, UIScrollView)

namespace {

constexpr const char* kWho = "UITableView";
// A finger that moves further than this is scrolling, not tapping.
constexpr double kTapSlop = 10;

// Clears a flag when the scope ends, also when a data-source method throws.
struct FlagScope {
    // The flag is held by reference, so it must outlive the scope.
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    // A copy would clear the flag a second time, at the end of its own life.
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    bool& flag_;
};

// Gives the table a path object of its own, without the caller's const; null stays null.
Ref<NSIndexPath> copyOf(const NSIndexPath* path) {
    return path ? make<NSIndexPath>(path->row(), path->section()) : nullptr;
}

} // namespace

UITableView::UITableView() = default;

UITableView::UITableView(CGRect frame, std::int64_t style) {
    initWithFrame(frame, style);
}

UITableView::~UITableView() = default;

UITableView* UITableView::initWithFrame(CGRect frame, std::int64_t style) {
    // A style other than grouped falls back to plain.
    style_ = style == UITableViewStyleGrouped ? UITableViewStyleGrouped : UITableViewStylePlain;
    setFrame(frame);
    return this;
}

void UITableView::setDataSource(id dataSource) {
    dataSource_ = dataSource;
    // The old rows stay in place until the next layout or query, which then reloads from the new
    // source.
    loaded_ = false;
    setNeedsLayout();
}

void UITableView::setTableHeaderView(UIView* view) {
    if (view == header_.get()) return;
    // The host may have moved the old header into another view, and then it must be left there.
    if (header_ && header_->superview() == this) header_->removeFromSuperview();
    header_ = view;
    if (view) addSubview(view);
    // The rows move at once, since their tops start below the header.
    layoutRows();
}

void UITableView::setRowHeight(double height) {
    rowHeight_ = std::max(0.0, height);
    setNeedsLayout();
}

// ---- Asking the data source and the delegate ----

std::int64_t UITableView::askSectionCount() {
    static SEL s = rt::sel("numberOfSectionsInTableView:");
    Ref<NSObject> ds = dataSource_.lock();
    // No data source means no sections, while a source that does not implement the optional method
    // has one.
    if (!ds) return 0;
    if (!ui::canSend(ds, s, "q@:@", ui::Need::Optional, kWho)) return 1;
    return std::max<std::int64_t>(0, msgSend<std::int64_t>(ds, s, this));
}

std::int64_t UITableView::askRowCount(std::int64_t section) {
    static SEL s = rt::sel("tableView:numberOfRowsInSection:");
    Ref<NSObject> ds = dataSource_.lock();
    if (!ui::canSend(ds, s, "q@:@q", ui::Need::Required, kWho)) return 0;
    // A negative count becomes 0, because reloadData casts it to an unsigned size and would
    // otherwise ask for an enormous section.
    return std::max<std::int64_t>(0, msgSend<std::int64_t>(ds, s, this, section));
}

Ref<UITableViewCell> UITableView::askCell(NSIndexPath* indexPath) {
    static SEL s = rt::sel("tableView:cellForRowAtIndexPath:");
    Ref<NSObject> ds = dataSource_.lock();
    Ref<NSObject> answer;
    if (ui::canSend(ds, s, "@@:@@", ui::Need::Required, kWho))
        answer = msgSend<Ref<NSObject>>(ds, s, this, indexPath);
    // The cast also turns away a null answer or an object of another class. Each path returns a
    // cell, which lets the rest of the table use row.cell without a null check.
    if (auto* cell = dynamic_cast<UITableViewCell*>(answer.get()))
        return Ref<UITableViewCell>(cell);
    if (ds)
        ui::reportOnce(ds, s,
                       std::string(kWho) + ": the data source gave no cell for " +
                           indexPath->description() + "; an empty cell is shown");
    return make<UITableViewCell>();
}

double UITableView::askHeight(NSIndexPath* indexPath) {
    static SEL s = rt::sel("tableView:heightForRowAtIndexPath:");
    Ref<NSObject> d(delegate());
    if (!ui::canSend(d, s, "d@:@@", ui::Need::Optional, kWho)) return rowHeight_;
    const double h = msgSend<double>(d, s, this, indexPath);
    // An infinite or NaN height would spread through the running sum in layoutRows to the rows
    // below, so it counts as 0.
    return std::isfinite(h) ? std::max(0.0, h) : 0.0;
}

Ref<NSIndexPath> UITableView::askWill(const char* selector, NSIndexPath* indexPath) {
    const SEL s = rt::sel(selector);
    Ref<NSObject> d(delegate());
    // Three outcomes: a delegate without the method accepts the row as it is, a returned path may
    // name another row, and null or an object that is no index path means refusal.
    if (!ui::canSend(d, s, "@@:@@", ui::Need::Optional, kWho)) return Ref<NSIndexPath>(indexPath);
    Ref<NSObject> answer = msgSend<Ref<NSObject>>(d, s, this, indexPath);
    return Ref<NSIndexPath>(dynamic_cast<NSIndexPath*>(answer.get()));
}

void UITableView::tell(const char* selector, NSIndexPath* indexPath) {
    const SEL s = rt::sel(selector);
    Ref<NSObject> d(delegate());
    if (ui::canSend(d, s, "v@:@@", ui::Need::Optional, kWho)) msgSend(d, s, this, indexPath);
}

// ---- Loading and layout ----

void UITableView::ensureLoaded() {
    // A query made from inside a data source method does not start a second load; it is answered
    // from the rows held before.
    if (!loaded_ && !reloading_) reloadData();
}

void UITableView::reloadData() {
    if (reloading_) return; // asked again from inside a data-source method
    // The data source's methods may release the table, which must last until the layout at the
    // end.
    Ref<UITableView> keep(this);
    // Holding the old cells lets them be compared with the new ones after sections_ has been
    // replaced.
    std::vector<Ref<UITableViewCell>> old;
    for (const auto& section : sections_)
        for (const Row& row : section)
            old.push_back(row.cell);
    if (selected_)
        if (Row* row = rowAt(selected_)) row->cell->setSelected(false);
    // A reload drops the selection, since the same index path may stand for a different item
    // afterwards.
    selected_ = nullptr;
    std::vector<std::vector<Row>> fresh;
    {
        // The answers are gathered in fresh while sections_ keeps the old rows. Nested queries
        // therefore see a complete table, and a throwing method leaves the old one in place.
        FlagScope scope(reloading_);
        const std::int64_t sectionCount = askSectionCount();
        for (std::int64_t s = 0; s < sectionCount; ++s)
            fresh.emplace_back(static_cast<std::size_t>(askRowCount(s)));
        // As on the phone, every height is asked before the cells.
        for (std::size_t s = 0; s < fresh.size(); ++s)
            for (std::size_t r = 0; r < fresh[s].size(); ++r)
                fresh[s][r].height = askHeight(NSIndexPath::indexPathForRow(
                    static_cast<std::int64_t>(r), static_cast<std::int64_t>(s)));
        for (std::size_t s = 0; s < fresh.size(); ++s)
            for (std::size_t r = 0; r < fresh[s].size(); ++r)
                fresh[s][r].cell = askCell(NSIndexPath::indexPathForRow(
                    static_cast<std::int64_t>(r), static_cast<std::int64_t>(s)));
    }
    sections_ = std::move(fresh);
    loaded_ = true;
    std::vector<Ref<UITableViewCell>> now;
    for (const auto& section : sections_)
        for (const Row& row : section)
            now.push_back(row.cell);
    // A data source may hand out the same cell object again, so a cell leaves the view only when
    // no new row uses it. The superview test spares a cell that the host has moved elsewhere.
    for (const Ref<UITableViewCell>& cell : old)
        if (std::find(now.begin(), now.end(), cell) == now.end() && cell->superview() == this)
            cell->removeFromSuperview();
    // The cells stay behind any other subview (the header, views the host added).
    std::int64_t index = 0;
    for (const Ref<UITableViewCell>& cell : now) {
        // A cell that is handed out again may still look selected, while the table now has no
        // selection.
        cell->setSelected(false);
        insertSubview(cell, index++);
    }
    layoutRows();
}

void UITableView::askHeights() {
    // Blocks a reload from inside the height method, which would replace sections_ during the
    // loop.
    FlagScope scope(reloading_);
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t r = 0; r < sections_[s].size(); ++r) {
            const double h = askHeight(NSIndexPath::indexPathForRow(static_cast<std::int64_t>(r),
                                                                    static_cast<std::int64_t>(s)));
            // The height method may have deleted rows, so the indices are checked again before the
            // height is stored.
            if (s < sections_.size() && r < sections_[s].size()) sections_[s][r].height = h;
        }
}

// Stacks the rows from the top in content coordinates. With a header of 50 and two rows of 44 the
// tops are 50 and 94, and the content height is 138.
void UITableView::layoutRows() {
    const double width = bounds().size.width;
    double y = 0;
    if (header_) {
        // The header takes the table's width but keeps its own height.
        header_->setFrame(CGRectMake(0, 0, width, header_->bounds().size.height));
        y = header_->bounds().size.height;
    }
    for (auto& section : sections_)
        for (Row& row : section) {
            row.y = y;
            row.cell->setFrame(CGRectMake(0, y, width, row.height));
            row.cell->layoutIfNeeded();
            y += row.height;
        }
    setContentSize(CGSizeMake(width, y));
    // Content that has shrunk may leave the offset past its end. With 400 points of content in a
    // 300 point view, an offset of 150 is pulled back to 100.
    const double maxOffset = std::max(0.0, y - bounds().size.height);
    if (contentOffset().y > maxOffset) setContentOffset(CGPointMake(contentOffset().x, maxOffset));
}

void UITableView::nativeLayoutSubviews() {
    if (!loaded_) {
        // Loading ends in layoutRows by itself, so there is nothing more to do in this pass.
        ensureLoaded();
        return;
    }
    // A changed rowHeight reaches the rows at the next layout when the delegate does not size them.
    static SEL heightQuestion = rt::sel("tableView:heightForRowAtIndexPath:");
    // When the delegate does size the rows, their stored heights stay as they are until askHeights
    // or a reload asks again.
    if (!rt::findMethod(delegate(), heightQuestion))
        for (auto& section : sections_)
            for (Row& row : section)
                row.height = rowHeight_;
    layoutRows();
}

void UITableView::beginUpdates() {
    ++updateDepth_;
}

void UITableView::endUpdates() {
    // Nested pairs do their work at the outermost end. A call without a matching beginUpdates
    // leaves the depth at 0 and still refreshes the heights.
    if (updateDepth_ > 0) --updateDepth_;
    if (updateDepth_ > 0) return;
    Ref<UITableView> keep(this);
    ensureLoaded();
    // The cells are kept and their heights asked anew, so an empty begin and end pair is enough to
    // resize rows.
    askHeights();
    layoutRows();
}

void UITableView::deleteRowsAtIndexPaths(const NSArray* indexPaths, std::int64_t animation) {
    std::vector<Ref<NSIndexPath>> paths;
    // Entries that are not index paths are dropped, and a null array counts as an empty list.
    if (indexPaths)
        for (const Ref<NSObject>& o : *indexPaths)
            if (auto* p = dynamic_cast<NSIndexPath*>(o.get())) paths.emplace_back(p);
    deleteRowsAtIndexPaths(paths, animation);
}

// Removes the rows from the table's model first and then compares the counts with the data source,
// so the source must have dropped its own items before this call. A mismatch leads to a full
// reload, which also clears the selection.
void UITableView::deleteRowsAtIndexPaths(const std::vector<Ref<NSIndexPath>>& indexPaths,
                                         std::int64_t) {
    Ref<UITableView> keep(this);
    ensureLoaded();
    std::vector<Ref<NSIndexPath>> paths;
    for (const Ref<NSIndexPath>& p : indexPaths) {
        if (!p) continue;
        if (!rowAt(p)) {
            foundation::SystemLog::shared().write(std::string(kWho) +
                                                  ": deleteRowsAtIndexPaths: no row at " +
                                                  p->description() + "; it is skipped");
            continue;
        }
        // A path listed twice would otherwise delete the row that slides into the freed place.
        if (std::none_of(paths.begin(), paths.end(),
                         [&](const Ref<NSIndexPath>& q) { return q->isEqual(p.get()); }))
            paths.push_back(p);
    }
    // Last rows first, so the earlier indices stay valid while rows go.
    std::sort(paths.begin(), paths.end(), [](const Ref<NSIndexPath>& a, const Ref<NSIndexPath>& b) {
        return a->compare(b) == NSOrderedDescending;
    });
    // Deleting rows 1 and 3 of five takes 3 first and then 1, leaving the former rows 0, 2 and 4.
    for (const Ref<NSIndexPath>& p : paths) {
        auto& section = sections_[static_cast<std::size_t>(p->section())];
        // Erasing the Row drops its reference, and the cell is still needed to take it out of the
        // view.
        Ref<UITableViewCell> cell = section[static_cast<std::size_t>(p->row())].cell;
        section.erase(section.begin() + p->row());
        if (cell->superview() == this) cell->removeFromSuperview();
        // The selection follows its item: with row 4 selected, deleting 3 and then 1 moves it to 3
        // and then to 2. Deleting the selected row itself clears it, and other sections have no
        // effect on it.
        if (!selected_ || selected_->section() != p->section()) continue;
        if (selected_->row() == p->row())
            selected_ = nullptr;
        else if (selected_->row() > p->row())
            selected_ = NSIndexPath::indexPathForRow(selected_->row() - 1, selected_->section());
    }
    // The data source must now agree with the rows that are left.
    bool agrees;
    {
        // The scope must end before the reload below, because reloadData returns at once while the
        // flag is set.
        FlagScope scope(reloading_);
        agrees = askSectionCount() == static_cast<std::int64_t>(sections_.size());
        // Stops at the first section that differs, as one mismatch is enough for a reload.
        for (std::size_t s = 0; agrees && s < sections_.size(); ++s) {
            const std::int64_t asked = askRowCount(static_cast<std::int64_t>(s));
            if (asked != static_cast<std::int64_t>(sections_[s].size())) {
                foundation::SystemLog::shared().write(
                    std::string(kWho) + ": invalid update: section " + std::to_string(s) + " has " +
                    std::to_string(asked) + " rows after the deletion, the table " +
                    std::to_string(sections_[s].size()) + "; the table is reloaded");
                agrees = false;
            }
        }
    }
    if (!agrees) return reloadData();
    askHeights();
    layoutRows();
}

// ---- Queries ----

UITableView::Row* UITableView::rowAt(const NSIndexPath* indexPath) {
    // Negative values must be ruled out before the casts to unsigned below. This lookup does not
    // load the table, and the pointer it returns is good until sections_ changes.
    if (!indexPath || indexPath->section() < 0 || indexPath->row() < 0) return nullptr;
    const auto s = static_cast<std::size_t>(indexPath->section());
    const auto r = static_cast<std::size_t>(indexPath->row());
    if (s >= sections_.size() || r >= sections_[s].size()) return nullptr;
    return &sections_[s][r];
}

std::int64_t UITableView::numberOfSections() {
    ensureLoaded();
    return static_cast<std::int64_t>(sections_.size());
}

std::int64_t UITableView::numberOfRowsInSection(std::int64_t section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<std::int64_t>(sections_.size())) return 0;
    return static_cast<std::int64_t>(sections_[static_cast<std::size_t>(section)].size());
}

UITableViewCell* UITableView::cellForRowAtIndexPath(const NSIndexPath* indexPath) {
    ensureLoaded();
    Row* row = rowAt(indexPath);
    // The table keeps ownership of the returned cell, which a later reload or deletion may
    // release.
    return row ? row->cell.get() : nullptr;
}

Ref<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) {
    ensureLoaded();
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t r = 0; r < sections_[s].size(); ++r)
            if (sections_[s][r].cell.get() == cell)
                return NSIndexPath::indexPathForRow(static_cast<std::int64_t>(r),
                                                    static_cast<std::int64_t>(s));
    return nullptr;
}

Ref<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) {
    ensureLoaded();
    // The point is in content coordinates, the same as row.y, so the scroll offset is already part
    // of it.
    const double width = bounds().size.width;
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t r = 0; r < sections_[s].size(); ++r) {
            const Row& row = sections_[s][r];
            if (CGRectContainsPoint(CGRectMake(0, row.y, width, row.height), point))
                return NSIndexPath::indexPathForRow(static_cast<std::int64_t>(r),
                                                    static_cast<std::int64_t>(s));
        }
    return nullptr;
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath* indexPath) {
    ensureLoaded();
    const Row* row = rowAt(indexPath);
    return row ? CGRectMake(0, row->y, bounds().size.width, row->height) : CGRectZero;
}

std::vector<Ref<UITableViewCell>> UITableView::visibleCells() {
    ensureLoaded();
    // The bounds origin is the scroll offset, so this is the part of the content on show: at
    // offset 100 and height 300 it runs from 100 to 400.
    const CGRect visible = bounds();
    std::vector<Ref<UITableViewCell>> cells;
    for (const auto& section : sections_)
        for (const Row& row : section)
            if (row.height > 0 &&
                CGRectIntersectsRect(CGRectMake(0, row.y, visible.size.width, row.height), visible))
                cells.push_back(row.cell);
    return cells;
}

// ---- Selection ----

void UITableView::selectRowAtIndexPath(const NSIndexPath* indexPath, bool animated,
                                       std::int64_t scrollPosition) {
    ensureLoaded();
    if (!indexPath) {
        // A null path clears the selection.
        if (selected_) deselectRowAtIndexPath(selected_, animated);
        return;
    }
    Row* row = rowAt(indexPath);
    if (!row) return;
    // The old cell is switched off before the new one goes on, so selecting the same row again
    // leaves it selected. This method sends the delegate no select or deselect messages.
    if (selected_)
        if (Row* old = rowAt(selected_)) old->cell->setSelected(false);
    selected_ = copyOf(indexPath);
    row->cell->setSelected(true, animated);
    if (scrollPosition != UITableViewScrollPositionNone)
        scrollToRowAtIndexPath(indexPath, scrollPosition, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath* indexPath, bool animated) {
    Row* row = rowAt(indexPath);
    if (!row) return;
    row->cell->setSelected(false, animated);
    // Clearing selected_ comes last, because indexPath may be that very object, as when
    // selectRowAtIndexPath passes it in.
    if (selected_ && selected_->isEqual(indexPath)) selected_ = nullptr;
}

void UITableView::scrollToRowAtIndexPath(const NSIndexPath* indexPath, std::int64_t scrollPosition,
                                         bool) {
    const Row* row = rowAt(indexPath);
    if (!row) return;
    const double visible = bounds().size.height;
    const double current = contentOffset().y;
    double y = current;
    switch (scrollPosition) {
    case UITableViewScrollPositionTop:
        y = row->y;
        break;
    case UITableViewScrollPositionMiddle:
        // Centres the row: a top of 440 and a height of 44 in a 400 point view give 262.
        y = row->y + row->height / 2 - visible / 2;
        break;
    case UITableViewScrollPositionBottom:
        y = row->y + row->height - visible;
        break;
    default: // the least movement that shows the row
        // A row above the view is brought in by its top and one below by its bottom edge; a row
        // already in full view does not move. A row ending at 484 in a 400 point view at offset 0
        // gives 84.
        if (row->y < current)
            y = row->y;
        else if (row->y + row->height > current + visible)
            y = row->y + row->height - visible;
    }
    const double maxOffset = std::max(0.0, contentSize().height - visible);
    // Rows near the ends cannot reach the wanted position, as the offset stays within the content.
    setContentOffset(CGPointMake(contentOffset().x, std::clamp(y, 0.0, maxOffset)));
}

// ---- The device ----

void UITableView::highlight(NSIndexPath* indexPath, bool on) {
    Row* row = rowAt(indexPath);
    if (!row) return;
    row->cell->setHighlighted(on);
    // The delegate is told last, since its method may change the rows and row must not be used
    // after that.
    tell(on ? "tableView:didHighlightRowAtIndexPath:" : "tableView:didUnhighlightRowAtIndexPath:",
         indexPath);
}

bool UITableView::tapRowAtIndexPath(const NSIndexPath* indexPath) {
    ensureLoaded();
    if (!allowsSelection_ || !rowAt(indexPath)) return false;
    Ref<UITableView> keep(this);
    Ref<NSIndexPath> path = copyOf(indexPath);
    // Goes through the same two steps as a finger: highlight first, then finishTap.
    highlight(path, true);
    return finishTap(path);
}

// Runs the selection in a fixed order: ask willSelect, let the old row go, select the new one, end
// the highlight, tell didSelect. It returns true when a row ends up selected.
bool UITableView::finishTap(NSIndexPath* indexPath) {
    Ref<NSIndexPath> path(indexPath);
    // The delegate may answer with another row. That one is selected, while the highlight still
    // has to be taken off the row that was touched.
    Ref<NSIndexPath> target = askWill("tableView:willSelectRowAtIndexPath:", path);
    if (!target || !rowAt(target)) {
        highlight(path, false);
        return false;
    }
    // Tapping the selected row again skips the deselection messages but still sends didSelect.
    if (selected_ && !selected_->isEqual(target.get())) {
        Ref<NSIndexPath> old = selected_;
        // The delegate may name a different row to deselect, so selected_ is cleared only if it is
        // that one.
        if (Ref<NSIndexPath> leaving = askWill("tableView:willDeselectRowAtIndexPath:", old)) {
            if (Row* row = rowAt(leaving)) {
                row->cell->setSelected(false);
                if (selected_ && selected_->isEqual(leaving.get())) selected_ = nullptr;
                tell("tableView:didDeselectRowAtIndexPath:", leaving);
            }
        }
    }
    Row* row = rowAt(target); // a delegate call may have changed the rows
    if (!row) return false;
    selected_ = copyOf(target);
    row->cell->setSelected(true);
    highlight(path, false);
    // Comes last, with the table's state complete, so the delegate can reload or delete rows from
    // here.
    tell("tableView:didSelectRowAtIndexPath:", target);
    return true;
}

bool UITableView::swipeToDeleteRowAtIndexPath(const NSIndexPath* indexPath) {
    ensureLoaded();
    if (!rowAt(indexPath)) return false;
    Ref<UITableView> keep(this);
    Ref<NSIndexPath> path = copyOf(indexPath);
    Ref<NSObject> ds = dataSource_.lock();
    static SEL commit = rt::sel("tableView:commitEditingStyle:forRowAtIndexPath:");
    static SEL canEdit = rt::sel("tableView:canEditRowAtIndexPath:");
    static SEL editingStyle = rt::sel("tableView:editingStyleForRowAtIndexPath:");
    // Without a method to commit the deletion a row cannot be swiped away.
    if (!ui::canSend(ds, commit, "v@:@q@", ui::Need::Optional, kWho)) return false;
    // A data source that does not implement this question allows editing.
    if (ui::canSend(ds, canEdit, "B@:@@", ui::Need::Optional, kWho) &&
        !msgSend<bool>(ds, canEdit, this, path))
        return false;
    // Delete is assumed unless the delegate answers with another style, which then refuses the
    // swipe.
    std::int64_t style = UITableViewCellEditingStyleDelete;
    if (Ref<NSObject> d(delegate());
        ui::canSend(d, editingStyle, "q@:@@", ui::Need::Optional, kWho))
        style = msgSend<std::int64_t>(d, editingStyle, this, path);
    if (style != UITableViewCellEditingStyleDelete) return false;
    // The table removes nothing itself. The data source is expected to drop its item and then call
    // deleteRowsAtIndexPaths.
    msgSend(ds, commit, this, std::int64_t{UITableViewCellEditingStyleDelete}, path);
    return true;
}

void UITableView::touchesBegan(UITouch* touch, UIEvent* event) {
    UIScrollView::touchesBegan(touch, event);
    // The start is kept in window coordinates, so scrolling under the finger does not count as
    // movement, while the row is looked up in the table's own coordinates.
    touchStart_ = touch->locationInView(nullptr);
    touchRow_ = allowsSelection_ ? indexPathForRowAtPoint(touch->locationInView(this)) : nullptr;
    if (touchRow_) highlight(touchRow_, true);
}

void UITableView::touchesMoved(UITouch* touch, UIEvent* event) {
    UIScrollView::touchesMoved(touch, event);
    const CGPoint p = touch->locationInView(nullptr);
    // Moving by 6 and 8 points is a distance of exactly 10 and can still be a tap; 8 and 7 is
    // about 10.6 and ends it. The row is then forgotten, so moving back does not revive the tap.
    if (touchRow_ && std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > kTapSlop) {
        // touchRow_ is emptied before the delegate hears of it, so a nested touch call does not
        // end the same highlight twice.
        Ref<NSIndexPath> row = std::move(touchRow_);
        touchRow_ = nullptr;
        highlight(row, false);
    }
}

void UITableView::touchesEnded(UITouch* touch, UIEvent* event) {
    // Judges the lifting position first, so a finger that jumped away with its last event does not
    // tap.
    touchesMoved(touch, event);
    // The base class calls touchesMoved once more with the same finger position; an offset that
    // has not changed is not reported again.
    UIScrollView::touchesEnded(touch, event);
    if (Ref<NSIndexPath> row = std::move(touchRow_)) {
        touchRow_ = nullptr;
        // The delegate's reaction to a tap may release the table while finishTap is still running.
        Ref<UITableView> keep(this);
        finishTap(row);
    }
}

void UITableView::touchesCancelled(UITouch* touch, UIEvent* event) {
    UIScrollView::touchesCancelled(touch, event);
    // A cancelled touch takes the highlight off without reaching finishTap, so the selection stays
    // as it was.
    if (Ref<NSIndexPath> row = std::move(touchRow_)) {
        touchRow_ = nullptr;
        highlight(row, false);
    }
}
