/*
 * Scrolls by moving the bounds origin; drags and page turns both go through setContentOffset,
 * which also tells the delegate. A drag computes its offset from the values saved in touchesBegan,
 * and the later touch methods do nothing unless dragging_ is set.
 */
#include "platform/ui/UIScrollView.h"

#include "platform/ui/TargetAction.h"
#include "platform/ui/UITouch.h"

#include <algorithm>
#include <cmath>

RT_DEFINE_CLASS(UIScrollView, UIView)

UIScrollView::UIScrollView() {
    setClipsToBounds(true);
}

UIScrollView::UIScrollView(CGRect frame) : UIScrollView() {
    setFrame(frame);
}

void UIScrollView::setContentOffset(CGPoint offset) {
    CGRect b = bounds();
    // An unchanged offset sends nothing, so a delegate may set the same offset again from
    // scrollViewDidScroll: without recursing.
    if (b.origin == offset) return;
    b.origin = offset;
    setBounds(b);
    id delegate = delegate_.get();
    if (!delegate) return;
    static SEL didScroll = rt::sel("scrollViewDidScroll:");
    Method m = rt::findMethod(delegate, didScroll);
    if (!m) return; // an optional delegate method
    if (m->types != "v@:@") {
        ui::reportOnce(
            delegate, didScroll,
            "UIScrollView: the delegate's scrollViewDidScroll: has the type encoding \"" +
                m->types + "\" instead of \"v@:@\"; it is not called");
        return;
    }
    Ref<NSObject> keep(delegate);
    msgSend(delegate, didScroll, this);
}

std::int64_t UIScrollView::currentPage() const {
    const double width = bounds().size.width;
    if (width <= 0) return 0;
    // At a width of 320, an offset of 150 is page 0 and 170 is page 1.
    return static_cast<std::int64_t>(std::llround(contentOffset().x / width));
}

std::int64_t UIScrollView::numberOfPages() const {
    const double width = bounds().size.width;
    if (width <= 0) return 1;
    // Content 700 wide in a 320 wide view spans 3 pages.
    return std::max<std::int64_t>(1,
                                  static_cast<std::int64_t>(std::ceil(contentSize_.width / width)));
}

void UIScrollView::scrollToPage(std::int64_t page) {
    page = std::clamp<std::int64_t>(page, 0, numberOfPages() - 1);
    setContentOffset({static_cast<double>(page) * bounds().size.width, contentOffset().y});
}

CGPoint UIScrollView::clamped(CGPoint offset) const {
    // Content smaller than the view gives an upper bound of 0, so it stays put.
    const CGSize s = bounds().size;
    return {std::clamp(offset.x, 0.0, std::max(0.0, contentSize_.width - s.width)),
            std::clamp(offset.y, 0.0, std::max(0.0, contentSize_.height - s.height))};
}

void UIScrollView::touchesBegan(UITouch* touch, UIEvent*) {
    if (!scrollEnabled_) return;
    dragging_ = true;
    dragStartOffset_ = contentOffset();
    // Window coordinates, because the view's own shift as it scrolls.
    dragStartPoint_ = touch->locationInView(nullptr);
}

void UIScrollView::touchesMoved(UITouch* touch, UIEvent*) {
    if (!dragging_) return;
    const CGPoint p = touch->locationInView(nullptr);
    // The content follows the finger: from offset 100, moving up 30 points gives 130.
    setContentOffset(clamped({dragStartOffset_.x - (p.x - dragStartPoint_.x),
                              dragStartOffset_.y - (p.y - dragStartPoint_.y)}));
}

void UIScrollView::touchesEnded(UITouch* touch, UIEvent* event) {
    if (!dragging_) return;
    // Applies the last position before snapping; dragging_ must still be set for this to work.
    touchesMoved(touch, event);
    dragging_ = false;
    if (paging_) scrollToPage(currentPage());
}

void UIScrollView::touchesCancelled(UITouch*, UIEvent*) {
    if (!dragging_) return;
    dragging_ = false;
    if (paging_) scrollToPage(currentPage());
}
