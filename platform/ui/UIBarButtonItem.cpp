/*
 * Builds toolbar items and keeps the button that stands for an item in step with its properties.
 * The constructors settle what kind of item it is and, unless it is a space or wraps a custom
 * view, make a system button whose touch-up-inside leads back to press(). Setters that change the
 * look store their value and call updateStandIn(), which works out title, colours, enabled state
 * and width together.
 */
#include "platform/ui/UIBarButtonItem.h"

#include "platform/ui/NativeClass.h"
#include "platform/ui/TargetAction.h"

#include "platform/foundation/SystemLog.h"

#include <algorithm>
#include <array>

// The stand-in button's touch-up-inside is this method, so a touch on the item's place in a
// toolbar presses the item.
struct UIBarButtonItemDispatch {
    static void standInPressed(id self, SEL, id) { static_cast<UIBarButtonItem*>(self)->press(); }
    static void addMethods(Class cls) {
        ui::detail::addNativeMethod(cls, "_standInPressed:", rt::imp(standInPressed), "v@:@");
    }
};

UI_DEFINE_CLASS_WITH_METHODS(UIBarButtonItem, NSObject, UIBarButtonItemDispatch::addMethods)

namespace {
// The width a label of the stand-in's 15-point font needs, with room around it.
double labelWidth(const std::string& text) {
    // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so an
    // accented letter counts once. "Play" needs 8 * 4 + 12 = 44; a text of two characters or fewer
    // would come to 28 or less and gets the minimum of 30.
    std::size_t characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;
    return std::max(30.0, 8.0 * static_cast<double>(characters) + 12);
}
} // namespace

std::string UIBarButtonItem::systemItemLabel(std::int64_t systemItem) {
    // The index is the system item number, so the order must follow UIBarButtonSystemItem. The
    // empty entries at 5 and 6 are the two spaces.
    static const std::array<const char*, 24> labels = {
        "Done",  "Cancel", "Edit",     "Save",      "+",       "",        "",     "Compose",
        "Reply", "Share",  "Organize", "Bookmarks", "Search",  "Refresh", "Stop", "Camera",
        "Trash", "Play",   "Pause",    "Rewind",    "Forward", "Undo",    "Redo", "Curl"};
    if (systemItem < 0 || systemItem >= static_cast<std::int64_t>(labels.size())) return {};
    return labels[static_cast<std::size_t>(systemItem)];
}

UIBarButtonItem::UIBarButtonItem() {
    makeStandIn();
}

UIBarButtonItem::UIBarButtonItem(std::int64_t systemItem, id target, SEL action)
    : target_(target), action_(action) {
    // A number out of range leaves systemItem_ at -1, which makes the label and width come from
    // title_.
    if (systemItem >= UIBarButtonSystemItemDone && systemItem <= UIBarButtonSystemItemPageCurl) {
        systemItem_ = systemItem;
    } else {
        foundation::SystemLog::shared().write("UIBarButtonItem: there is no system item " +
                                              std::to_string(systemItem) +
                                              "; a plain item without a title is made");
    }
    // Must follow the assignment of systemItem_, which both tests read. A space gets no button, so
    // view() returns null for it.
    if (!isFlexibleSpace() && !isFixedSpace()) makeStandIn();
}

UIBarButtonItem::UIBarButtonItem(foundation::StringArg title, std::int64_t style, id target,
                                 SEL action)
    : target_(target), action_(action), title_(title.view), style_(style) {
    makeStandIn();
}

UIBarButtonItem::UIBarButtonItem(UIView* customView) : customView_(customView) {}

UIBarButtonItem::~UIBarButtonItem() = default;

void UIBarButtonItem::makeStandIn() {
    standIn_ = UIButton::buttonWithType(UIButtonTypeSystem);
    // The item owns the button while the button holds its target weakly, so the pair forms no
    // ownership cycle.
    standIn_->addTarget(this, rt::sel("_standInPressed:"), UIControlEventTouchUpInside);
    updateStandIn();
}

void UIBarButtonItem::updateStandIn() {
    // Spaces and custom-view items have no button; their setters still store the value.
    if (!standIn_) return;
    standIn_->setTitle(systemItem_ >= 0 ? systemItemLabel(systemItem_) : title_,
                       UIControlStateNormal);
    // The item's own tint wins over the bar's. With neither, the null colour removes the button's
    // normal entry and its default title colour shows.
    UIColor* tint = tintColor_ ? tintColor_.get() : barTint_.get();
    standIn_->setTitleColor(tint, UIControlStateNormal);
    standIn_->setTitleColor(UIColor::colorWithWhite(0.6, 1).get(), UIControlStateDisabled);
    standIn_->setEnabled(enabled_);
    CGRect f = standIn_->frame();
    // Only the width is replaced, so the position and height already given to the button survive a
    // change of title or tint.
    f.size.width = layoutWidth();
    standIn_->setFrame(f);
}

void UIBarButtonItem::setTitle(foundation::StringArg title) {
    title_ = std::string(title.view);
    updateStandIn();
}

void UIBarButtonItem::setWidth(double width) {
    width_ = std::max(0.0, width);
    updateStandIn();
}

void UIBarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    updateStandIn();
}

void UIBarButtonItem::setTintColor(UIColor* color) {
    tintColor_ = color;
    updateStandIn();
}

void UIBarButtonItem::applyBarTint(UIColor* color) {
    barTint_ = color;
    updateStandIn();
}

UIView* UIBarButtonItem::view() const {
    if (customView_) return customView_.get();
    return standIn_.get();
}

double UIBarButtonItem::layoutWidth() const {
    if (isFlexibleSpace()) return 0;
    // The order matters: an explicit width overrides both a custom view's own width and the
    // label's, and a fixed space stops here even at 0.
    if (width_ > 0 || isFixedSpace()) return width_;
    if (customView_) return customView_->bounds().size.width;
    return labelWidth(systemItem_ >= 0 ? systemItemLabel(systemItem_) : title_);
}

bool UIBarButtonItem::press() {
    if (!enabled_ || isFlexibleSpace() || isFixedSpace() || !action_) return false;
    // The action may drop the last reference to this item or to its target, so both are held until
    // the send returns.
    Ref<UIBarButtonItem> keep(this);
    Ref<NSObject> target = target_.lock();
    return ui::sendAction(target, action_, this, nullptr, "UIBarButtonItem");
}
