/*
 * Shows a content controller's view as a panel beside an anchor rectangle and tracks the shown
 * popovers in one process-wide list. Both present calls work out an anchor and lead to
 * presentInWindow, which picks a side, frames the view and puts the controller in the list;
 * takeDown undoes this for the code's dismissal, the user's tap and a change of content.
 * Membership of the list is what counts as being visible. The list holds strong references, so a
 * shown popover needs no other owner, and takeDown may release the last one.
 */
#include "platform/ui/UIPopoverController.h"

#include "platform/ui/DelegateCall.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include "platform/foundation/SystemLog.h"

#include <algorithm>

RT_DEFINE_CLASS(UIPopoverController, NSObject)

namespace {
constexpr const char* kWho = "UIPopoverController";
// The popover keeps this far from the window's edges and from its anchor (room for the arrow).
constexpr double kEdgeMargin = 10;
constexpr double kArrowGap = 13;

// The vector is created on the first call and is not destroyed at exit, so no controller is
// released during static destruction.
std::vector<Ref<UIPopoverController>>& visibleList() {
    static auto* list = new std::vector<Ref<UIPopoverController>>; // for the life of the process
    return *list;
}
} // namespace

UIPopoverController::UIPopoverController() = default;

UIPopoverController::UIPopoverController(UIViewController* content) : content_(content) {}

UIPopoverController::~UIPopoverController() = default;

void UIPopoverController::setContentViewController(UIViewController* content) {
    if (content == content_.get()) return;
    const bool visible = isPopoverVisible();
    // The old view must go while content_ still names its controller, because takeDown finds the
    // view through content_. It also sets arrow_ to Unknown, which has all its bits set, so the
    // new presentation may choose among all four sides.
    if (visible) takeDown();
    content_ = content;
    if (visible) presentInWindow(UIWindow::keyWindow(), anchor_, arrow_);
}

bool UIPopoverController::isPopoverVisible() const {
    // The const_cast is needed because the list's references are to non-const controllers.
    const auto& list = visibleList();
    return std::find(list.begin(), list.end(),
                     Ref<UIPopoverController>(const_cast<UIPopoverController*>(this))) !=
           list.end();
}

std::vector<Ref<UIPopoverController>> UIPopoverController::visiblePopovers() {
    // The caller gets a copy, so it can dismiss popovers while walking the result.
    return visibleList();
}

void UIPopoverController::presentPopoverFromRect(CGRect rect, UIView* view,
                                                 std::uint64_t permittedArrowDirections, bool) {
    UIWindow* window = view ? view->window() : nullptr;
    CGRect anchor = window ? view->convertRectToView(rect, window) : rect;
    if (!window) {
        window = UIWindow::keyWindow();
        // With no window to convert through, rect is taken unchanged as key window coordinates.
        if (window) anchor = rect;
    }
    if (!window) {
        foundation::SystemLog::shared().write(
            std::string(kWho) + ": the anchor is in no window and there is no key window; the "
                                "popover is not shown");
        return;
    }
    presentInWindow(window, anchor, permittedArrowDirections);
}

void UIPopoverController::presentPopoverFromBarButtonItem(UIBarButtonItem* item,
                                                          std::uint64_t permittedArrowDirections,
                                                          bool animated) {
    UIView* place = item ? item->view() : nullptr;
    if (place && place->window()) {
        presentPopoverFromRect(place->bounds(), place, permittedArrowDirections, animated);
        return;
    }
    // An item that is not on screen anchors the popover at the bottom middle of the key window.
    UIWindow* window = UIWindow::keyWindow();
    // In a 320 × 568 key window the anchor is the empty rectangle at (160, 568). Without a key
    // window both the view and the window stay null, and presentPopoverFromRect logs that nothing
    // is shown.
    const CGRect b = window ? window->bounds() : CGRectZero;
    presentPopoverFromRect(CGRectMake(b.size.width / 2, b.size.height, 0, 0), window,
                           permittedArrowDirections, animated);
}

void UIPopoverController::presentInWindow(UIWindow* window, CGRect anchor, std::uint64_t arrows) {
    if (!window || !content_) return;
    // Keeps the controller alive until the list takes its own reference at the end.
    Ref<UIPopoverController> keep(this);
    UIView* shown = content_->view();
    if (!shown) return;
    const CGRect area = window->bounds();
    // The default 320 × 480 content in a 320 × 568 window becomes 300 × 480, as 10 points stay
    // free at both sides.
    const double w = std::min(contentSize_.width, area.size.width - 2 * kEdgeMargin);
    const double h = std::min(contentSize_.height, area.size.height - 2 * kEdgeMargin);
    // A mask without directions counts as no preference.
    if (arrows == 0) arrows = UIPopoverArrowDirectionAny;
    // The room on each side once gap and margin are taken off; it is negative near an edge. For an
    // empty anchor at the bottom of a 568 point high window, below is -23 and above is 545, so a
    // 480 point panel goes above.
    const double below = CGRectGetMaxY(area) - CGRectGetMaxY(anchor) - kArrowGap - kEdgeMargin;
    const double above = CGRectGetMinY(anchor) - CGRectGetMinY(area) - kArrowGap - kEdgeMargin;
    const double right = CGRectGetMaxX(area) - CGRectGetMaxX(anchor) - kArrowGap - kEdgeMargin;
    const double left = CGRectGetMinX(anchor) - CGRectGetMinX(area) - kArrowGap - kEdgeMargin;
    // The inner max keeps the upper bound from dropping under the lower one, which std::clamp
    // requires.
    const auto clampX = [&](double x) {
        return std::clamp(x, kEdgeMargin, std::max(kEdgeMargin, area.size.width - kEdgeMargin - w));
    };
    const auto clampY = [&](double y) {
        return std::clamp(y, kEdgeMargin,
                          std::max(kEdgeMargin, area.size.height - kEdgeMargin - h));
    };
    CGRect frame;
    // The arrow points at the anchor, so an upward arrow means a panel below it. Sides are tried
    // in the order below, above, right, left, and the first permitted one with enough room wins.
    if ((arrows & UIPopoverArrowDirectionUp) && below >= h) {
        arrow_ = UIPopoverArrowDirectionUp;
        frame = CGRectMake(clampX(CGRectGetMidX(anchor) - w / 2), CGRectGetMaxY(anchor) + kArrowGap,
                           w, h);
    } else if ((arrows & UIPopoverArrowDirectionDown) && above >= h) {
        arrow_ = UIPopoverArrowDirectionDown;
        frame = CGRectMake(clampX(CGRectGetMidX(anchor) - w / 2),
                           CGRectGetMinY(anchor) - kArrowGap - h, w, h);
    } else if ((arrows & UIPopoverArrowDirectionLeft) && right >= w) {
        arrow_ = UIPopoverArrowDirectionLeft;
        frame = CGRectMake(CGRectGetMaxX(anchor) + kArrowGap, clampY(CGRectGetMidY(anchor) - h / 2),
                           w, h);
    } else if ((arrows & UIPopoverArrowDirectionRight) && left >= w) {
        arrow_ = UIPopoverArrowDirectionRight;
        frame = CGRectMake(CGRectGetMinX(anchor) - kArrowGap - w,
                           clampY(CGRectGetMidY(anchor) - h / 2), w, h);
    } else { // no side has the room: the larger of above and below, kept inside the window
        // Here clampY may push the panel over the anchor to keep it inside the window.
        arrow_ = below >= above ? UIPopoverArrowDirectionUp : UIPopoverArrowDirectionDown;
        frame = CGRectMake(clampX(CGRectGetMidX(anchor) - w / 2),
                           clampY(below >= above ? CGRectGetMaxY(anchor) + kArrowGap
                                                 : CGRectGetMinY(anchor) - kArrowGap - h),
                           w, h);
    }
    // Kept so that setContentViewController can present again at the same place.
    anchor_ = anchor;
    shown->setFrame(frame);
    window->addSubview(shown); // on top, also when it was shown already
    shown->layoutIfNeeded();
    viewAdded_ = true;
    // Presenting a popover that is already up moves it without listing it twice.
    if (!isPopoverVisible()) visibleList().emplace_back(this);
}

void UIPopoverController::takeDown() {
    // Erasing the list entry may drop the last other reference, and the members are still used
    // below.
    Ref<UIPopoverController> keep(this);
    auto& list = visibleList();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    // viewIfLoaded avoids loading a view just to remove it.
    if (viewAdded_ && content_)
        if (UIView* shown = content_->viewIfLoaded()) shown->removeFromSuperview();
    viewAdded_ = false;
    arrow_ = UIPopoverArrowDirectionUnknown;
}

void UIPopoverController::dismissPopoverAnimated(bool) {
    if (isPopoverVisible()) takeDown();
}

bool UIPopoverController::dismissByUser() {
    if (!isPopoverVisible()) return false;
    Ref<UIPopoverController> keep(this);
    // The strong reference keeps the weakly held delegate alive across both calls.
    Ref<NSObject> d = delegate_.lock();
    static SEL should = rt::sel("popoverControllerShouldDismissPopover:");
    static SEL did = rt::sel("popoverControllerDidDismissPopover:");
    if (ui::canSend(d, should, "B@:@", ui::Need::Optional, kWho) && !msgSend<bool>(d, should, this))
        return false;
    takeDown();
    // Sent after takeDown, so the delegate already finds the popover gone and can present it again
    // from here.
    if (ui::canSend(d, did, "v@:@", ui::Need::Optional, kWho)) msgSend(d, did, this);
    return true;
}
