// An item of a toolbar: a system item (the phone's numbered kinds, spaces included), a titled
// item or one that shows a custom view, with a target (weak) and an action.
//
// Every item that is not a space has a visible stand-in: a button with a short label ("Share",
// "Play", "Edit", the title of a titled item, ...) or the custom view, which the toolbar lays out
// and the renderer draws. A touch on the stand-in button presses the item. `press()` is the
// user's tap: an enabled item with an action sends it to its target through the runtime with the
// item as argument ("v@:@") or with none ("v@:"), whichever the method takes; a missing method is
// reported once in the system log and skipped.
#pragma once

#include "platform/ui/UIButton.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIView.h"

#include "platform/foundation/NSString.h"

#include <cstdint>
#include <string>

enum UIBarButtonSystemItem : std::int64_t {
    UIBarButtonSystemItemDone = 0,
    UIBarButtonSystemItemCancel = 1,
    UIBarButtonSystemItemEdit = 2,
    UIBarButtonSystemItemSave = 3,
    UIBarButtonSystemItemAdd = 4,
    UIBarButtonSystemItemFlexibleSpace = 5,
    UIBarButtonSystemItemFixedSpace = 6,
    UIBarButtonSystemItemCompose = 7,
    UIBarButtonSystemItemReply = 8,
    UIBarButtonSystemItemAction = 9,
    UIBarButtonSystemItemOrganize = 10,
    UIBarButtonSystemItemBookmarks = 11,
    UIBarButtonSystemItemSearch = 12,
    UIBarButtonSystemItemRefresh = 13,
    UIBarButtonSystemItemStop = 14,
    UIBarButtonSystemItemCamera = 15,
    UIBarButtonSystemItemTrash = 16,
    UIBarButtonSystemItemPlay = 17,
    UIBarButtonSystemItemPause = 18,
    UIBarButtonSystemItemRewind = 19,
    UIBarButtonSystemItemFastForward = 20,
    UIBarButtonSystemItemUndo = 21,
    UIBarButtonSystemItemRedo = 22,
    UIBarButtonSystemItemPageCurl = 23,
};

enum UIBarButtonItemStyle : std::int64_t {
    UIBarButtonItemStylePlain = 0,
    UIBarButtonItemStyleBordered = 1,
    UIBarButtonItemStyleDone = 2,
};

class UIBarButtonItem : public NSObject {
    RT_DECLARE_CLASS(UIBarButtonItem)
public:
    UIBarButtonItem(); // a plain item without a title
    // initWithBarButtonSystemItem:target:action:. A number outside 0..23 makes a plain item
    // without a title (reported in the system log).
    UIBarButtonItem(std::int64_t systemItem, id target, SEL action);
    // initWithTitle:style:target:action:
    UIBarButtonItem(foundation::StringArg title, std::int64_t style, id target, SEL action);
    // initWithCustomView:
    explicit UIBarButtonItem(UIView* customView);
    ~UIBarButtonItem() override;

    // The short label a system item shows ("Play" for 17); empty for spaces and unknown numbers.
    static std::string systemItemLabel(std::int64_t systemItem);

    [[nodiscard]] id target() const { return target_.get(); }
    void setTarget(id target) { target_ = target; }
    [[nodiscard]] SEL action() const { return action_; }
    void setAction(SEL action) { action_ = action; }
    // The system item number, or -1 for a titled or custom item.
    [[nodiscard]] std::int64_t systemItem() const { return systemItem_; }
    [[nodiscard]] bool isFlexibleSpace() const {
        return systemItem_ == UIBarButtonSystemItemFlexibleSpace;
    }
    [[nodiscard]] bool isFixedSpace() const {
        return systemItem_ == UIBarButtonSystemItemFixedSpace;
    }

    [[nodiscard]] std::string title() const { return title_; }
    void setTitle(foundation::StringArg title);
    [[nodiscard]] std::int64_t style() const { return style_; }
    void setStyle(std::int64_t style) { style_ = style; }
    // A width of 0 lets the item take the width its label needs (a fixed space then has none).
    [[nodiscard]] double width() const { return width_; }
    void setWidth(double width);
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    [[nodiscard]] std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }
    [[nodiscard]] UIColor* tintColor() const { return tintColor_.get(); }
    void setTintColor(UIColor* color);

    [[nodiscard]] UIView* customView() const { return customView_.get(); }
    // What the toolbar shows for the item: the custom view, the stand-in button, or null for a
    // space.
    [[nodiscard]] UIView* view() const;
    // The width the item takes in a toolbar.
    [[nodiscard]] double layoutWidth() const;

    // For the toolbar: the tint it passes on to items without their own.
    void applyBarTint(UIColor* color);

    // ---- The device ----
    // The user's tap; true when the action was sent.
    bool press();

private:
    void makeStandIn();
    void updateStandIn();

    Weak<NSObject> target_;
    SEL action_ = nullptr;
    std::int64_t systemItem_ = -1;
    std::string title_;
    std::int64_t style_ = UIBarButtonItemStylePlain;
    double width_ = 0;
    bool enabled_ = true;
    std::int64_t tag_ = 0;
    Ref<UIColor> tintColor_;
    Ref<UIColor> barTint_;
    Ref<UIView> customView_;
    Ref<UIButton> standIn_;
};
