/*
 * Places bar button items from left to right and keeps their views as subviews of the bar. Both
 * setItems forms end in the vector one, which swaps the old views for the new and calls
 * layoutItems at once; a layout pass reaches layoutItems through nativeLayoutSubviews. layoutItems
 * measures the items in one pass and places them in a second.
 */
#include "platform/ui/UIToolbar.h"

#include <algorithm>

RT_DEFINE_CLASS(UIToolbar, UIView)

namespace {
constexpr double kEdgeMargin = 12;
constexpr double kItemGap = 8;

Ref<UIColor> barBackground(std::int64_t style) {
    return style == UIBarStyleDefault ? UIColor::colorWithWhite(0.97, 1) : UIColor::blackColor();
}
} // namespace

UIToolbar::UIToolbar() {
    setBackgroundColor(barBackground(barStyle_).get());
}

UIToolbar::UIToolbar(CGRect frame) : UIToolbar() {
    setFrame(frame);
}

UIToolbar::~UIToolbar() = default;

void UIToolbar::setItems(const std::vector<Ref<UIBarButtonItem>>& items, bool) {
    // The superview test leaves alone an item's view that has meanwhile moved to another parent.
    for (const Ref<UIBarButtonItem>& item : items_)
        if (UIView* v = item->view(); v && v->superview() == this) v->removeFromSuperview();
    items_.clear();
    // Null entries are dropped here, so layoutItems can dereference each item unchecked.
    for (const Ref<UIBarButtonItem>& item : items)
        if (item) items_.push_back(item);
    for (const Ref<UIBarButtonItem>& item : items_) {
        if (!item->tintColor()) item->applyBarTint(tintColor_);
        if (UIView* v = item->view()) addSubview(v);
    }
    layoutItems();
}

void UIToolbar::setItems(const NSArray* items, bool animated) {
    std::vector<Ref<UIBarButtonItem>> list;
    if (items)
        for (const Ref<NSObject>& o : *items)
            if (auto* item = dynamic_cast<UIBarButtonItem*>(o.get())) list.emplace_back(item);
    setItems(list, animated);
}

void UIToolbar::setBarStyle(std::int64_t style) {
    barStyle_ = style;
    setBackgroundColor(barBackground(style).get());
}

void UIToolbar::setTintColor(UIColor* color) {
    tintColor_ = color;
    for (const Ref<UIBarButtonItem>& item : items_)
        item->applyBarTint(color);
}

void UIToolbar::nativeLayoutSubviews() {
    layoutItems();
}

void UIToolbar::layoutItems() {
    const CGSize size = bounds().size;
    double fixed = 0;
    std::size_t flexible = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const UIBarButtonItem& item = *items_[i];
        if (item.isFlexibleSpace()) {
            ++flexible;
            continue;
        }
        fixed += item.layoutWidth();
        const bool spaced = i > 0 && !item.isFixedSpace() && !items_[i - 1]->isFlexibleSpace() &&
                            !items_[i - 1]->isFixedSpace();
        if (spaced) fixed += kItemGap;
    }
    // In a 320-point bar with two 50-point items around one flexible space, fixed is 100 and room
    // is 320 - 24 - 100 = 196, so the items start at 12 and 258 and the last ends at 308. Items
    // too wide for the bar leave room at 0 and run past the right margin.
    const double room = std::max(0.0, size.width - 2 * kEdgeMargin - fixed);
    const double share = flexible ? room / static_cast<double>(flexible) : 0;
    double x = kEdgeMargin;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const UIBarButtonItem& item = *items_[i];
        if (item.isFlexibleSpace()) {
            x += share;
            continue;
        }
        // Must stay the same rule as in the measuring pass, or the flexible spaces would get the
        // wrong share.
        const bool spaced = i > 0 && !item.isFixedSpace() && !items_[i - 1]->isFlexibleSpace() &&
                            !items_[i - 1]->isFixedSpace();
        if (spaced) x += kItemGap;
        const double width = item.layoutWidth();
        if (UIView* v = item.view()) {
            if (item.customView()) { // a custom view keeps its height, centred in the bar
                const double h = v->bounds().size.height;
                v->setFrame(CGRectMake(x, (size.height - h) / 2, width, h));
            } else {
                v->setFrame(CGRectMake(x, 0, width, size.height));
            }
            v->layoutIfNeeded();
        }
        x += width;
    }
}
