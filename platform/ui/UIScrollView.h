// A scroll view: a window onto content larger than itself. The content offset is the bounds
// origin, so moving it shifts every subview. With paging, a page is one bounds width; the device
// turns pages with `scrollToPage`, and a finger dragged across the view scrolls it (snapping to the
// nearest page on lift when paging is on). The delegate (weak) is sent `scrollViewDidScroll:`
// ("v@:@") after every change of the offset, when it implements it.
#pragma once

#include "platform/ui/UIView.h"

class UIScrollView : public UIView {
    RT_DECLARE_CLASS(UIScrollView)
public:
    UIScrollView();
    explicit UIScrollView(CGRect frame);

    [[nodiscard]] CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size) { contentSize_ = size; }
    [[nodiscard]] CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    void setContentOffset(CGPoint offset, bool /*animated*/) { setContentOffset(offset); }

    [[nodiscard]] bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool paging) { paging_ = paging; }
    [[nodiscard]] bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    [[nodiscard]] bool isDragging() const { return dragging_; }

    // round(contentOffset.x / width); 0 for a view without width.
    [[nodiscard]] std::int64_t currentPage() const;
    // Pages the content spans, at least 1.
    [[nodiscard]] std::int64_t numberOfPages() const;
    // Shows page n (clamped to the pages there are).
    void scrollToPage(std::int64_t page);

    [[nodiscard]] id delegate() const { return delegate_.get(); }
    void setDelegate(id delegate) { delegate_ = delegate; }

    void touchesBegan(UITouch* touch, UIEvent* event) override;
    void touchesMoved(UITouch* touch, UIEvent* event) override;
    void touchesEnded(UITouch* touch, UIEvent* event) override;
    void touchesCancelled(UITouch* touch, UIEvent* event) override;

private:
    [[nodiscard]] CGPoint clamped(CGPoint offset) const;

    CGSize contentSize_;
    Weak<NSObject> delegate_;
    bool paging_ = false;
    bool scrollEnabled_ = true;
    bool dragging_ = false;
    CGPoint dragStartOffset_;
    CGPoint dragStartPoint_; // window coordinates
};
