// A popover: a controller's view shown in a floating panel next to an anchor (a rectangle of a
// view, or a bar button item), on top of the anchor's window.
//
// Presenting puts the content controller's view, sized to `popoverContentSize` (kept within the
// window), into the anchor's window: below the anchor when the arrow may point up and there is
// room, else above it, else beside it, and it joins the process-wide list of visible popovers,
// which holds it while it is shown. `dismissPopoverAnimated` (the code's own dismissal) takes it
// away without telling the delegate. The device's tap outside the popover is
// `dismissByUser`: the delegate (weak) is asked `popoverControllerShouldDismissPopover:`
// ("B@:@", yes when not implemented) and told `popoverControllerDidDismissPopover:` ("v@:@").
// An anchor outside any window falls back to the key window; with none the popover is not shown
// (reported in the system log).
#pragma once

#include "platform/ui/Geometry.h"

#include "platform/runtime/Object.h"

#include <cstdint>
#include <vector>

class UIBarButtonItem;
class UIView;
class UIViewController;
class UIWindow;

enum UIPopoverArrowDirection : std::uint64_t {
    UIPopoverArrowDirectionUp = 1 << 0,
    UIPopoverArrowDirectionDown = 1 << 1,
    UIPopoverArrowDirectionLeft = 1 << 2,
    UIPopoverArrowDirectionRight = 1 << 3,
    UIPopoverArrowDirectionAny = 0xF,
    UIPopoverArrowDirectionUnknown = ~std::uint64_t{0},
};

class UIPopoverController : public NSObject {
    RT_DECLARE_CLASS(UIPopoverController)
public:
    UIPopoverController();
    // initWithContentViewController:
    explicit UIPopoverController(UIViewController* content);
    ~UIPopoverController() override;

    [[nodiscard]] UIViewController* contentViewController() const { return content_.get(); }
    void setContentViewController(UIViewController* content);
    [[nodiscard]] CGSize popoverContentSize() const { return contentSize_; }
    void setPopoverContentSize(CGSize size) { contentSize_ = size; }
    [[nodiscard]] id delegate() const { return delegate_.get(); }
    void setDelegate(id delegate) { delegate_ = delegate; }

    // The anchor is `rect` in `view`'s coordinates.
    void presentPopoverFromRect(CGRect rect, UIView* view, std::uint64_t permittedArrowDirections,
                                bool animated);
    // The anchor is the item's place in its toolbar.
    void presentPopoverFromBarButtonItem(UIBarButtonItem* item,
                                         std::uint64_t permittedArrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    [[nodiscard]] bool isPopoverVisible() const;
    // Where the arrow points while visible; unknown otherwise.
    [[nodiscard]] std::uint64_t popoverArrowDirection() const { return arrow_; }
    // The anchor, in window coordinates, of the current presentation.
    [[nodiscard]] CGRect anchorRect() const { return anchor_; }

    // ---- The device ----
    // The user's tap outside the popover; true when it was dismissed.
    bool dismissByUser();
    static std::vector<Ref<UIPopoverController>> visiblePopovers();

private:
    void presentInWindow(UIWindow* window, CGRect anchorInWindow, std::uint64_t arrows);
    void takeDown();

    Ref<UIViewController> content_;
    Weak<NSObject> delegate_;
    CGSize contentSize_{320, 480};
    CGRect anchor_;
    std::uint64_t arrow_ = UIPopoverArrowDirectionUnknown;
    bool viewAdded_ = false;
};
