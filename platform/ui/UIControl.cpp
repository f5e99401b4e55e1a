/*
 * Turns touches into control events and sends them to registered targets. The touch methods update
 * the tracking, inside and highlight flags, then pass an event to send(), which calls
 * ui::sendAction() for the entries whose mask contains it. Changes to the enabled, highlighted or
 * selected flag also call stateDidChange(), so a subclass can redraw.
 */
#include "platform/ui/UIControl.h"

#include "platform/ui/TargetAction.h"
#include "platform/ui/UIEvent.h"

RT_DEFINE_CLASS(UIControl, UIView)

void UIControl::addTarget(id target, SEL action, std::uint64_t controlEvents) {
    if (!action || !controlEvents) return;
    // A known pair of target and action gains the new bits instead of a second entry, so one event
    // does not send the action twice. Adding touch-down (1) to touch-up-inside (64) leaves one
    // entry with 65.
    for (Target& t : targets_)
        if (t.target.get() == target && t.action == action) {
            t.events |= controlEvents;
            return;
        }
    targets_.push_back({Weak<NSObject>(target), action, controlEvents});
}

void UIControl::removeTarget(id target, SEL action, std::uint64_t controlEvents) {
    // Only the given bits are cleared; an entry goes once none are left. Removing 64 from 65 keeps
    // the entry for touch-down.
    for (Target& t : targets_)
        if ((!target || t.target.get() == target) && (!action || t.action == action))
            t.events &= ~controlEvents;
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

std::uint64_t UIControl::allControlEvents() const {
    std::uint64_t all = 0;
    for (const Target& t : targets_)
        all |= t.events;
    return all;
}

void UIControl::sendActionsForControlEvents(std::uint64_t controlEvents) {
    send(controlEvents, nullptr);
}

void UIControl::send(std::uint64_t controlEvents, UIEvent* event) {
    // An action may release the last other reference to this control, which the loop still passes
    // as sender.
    Ref<UIControl> keep(this);
    // Because of the copy, a target added by an action waits for the next event, and one removed
    // by an action is still called in this round.
    const std::vector<Target> targets = targets_; // an action may change the targets
    for (const Target& t : targets)
        if (t.events & controlEvents)
            if (Ref<NSObject> target = t.target.lock())
                ui::sendAction(target, t.action, this, event, "UIControl");
}

void UIControl::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Disabling ends a touch in progress: later moves and the lift find tracking_ false and send
    // nothing. The highlight is cleared directly so that stateDidChange() runs once for the whole
    // change.
    if (!enabled) {
        tracking_ = false;
        highlighted_ = false;
    }
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

void UIControl::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

// The flags combine: highlighted and selected together give 1 | 4 = 5.
std::uint64_t UIControl::state() const {
    std::uint64_t s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    if (!enabled_) s |= UIControlStateDisabled;
    if (selected_) s |= UIControlStateSelected;
    return s;
}

bool UIControl::inside(UITouch* touch) const {
    return CGRectContainsPoint(bounds(), touch->locationInView(this));
}

void UIControl::touchesBegan(UITouch*, UIEvent* event) {
    if (!enabled_) return;
    // Tracking is set before anything is sent, so an action that disables the control on
    // touch-down can end the touch.
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    send(UIControlEventTouchDown, event);
}

void UIControl::touchesMoved(UITouch* touch, UIEvent* event) {
    if (!tracking_) return;
    const bool now = inside(touch);
    // Enter and exit are sent only when the finger crosses the bounds, ahead of the drag event
    // that follows every tracked move.
    if (now != touchInside_)
        send(now ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit, event);
    touchInside_ = now;
    setHighlighted(now);
    send(now ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside, event);
}

void UIControl::touchesEnded(UITouch* touch, UIEvent* event) {
    if (!tracking_) return;
    // The flags are settled before the send, so the action sees a control that no longer tracks or
    // is highlighted, while isTouchInside() tells where the finger lifted.
    tracking_ = false;
    touchInside_ = inside(touch);
    setHighlighted(false);
    send(touchInside_ ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside, event);
}

void UIControl::touchesCancelled(UITouch*, UIEvent* event) {
    // A cancel without a tracked touch, such as after disabling, sends nothing.
    if (!tracking_) return;
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    send(UIControlEventTouchCancel, event);
}
