// Controls: views that turn touches into actions sent to targets by selector.
//
// Targets are weak and are sent their action through the runtime with the control as argument
// ("v@:@"), with the control and the event ("v@:@@") or with none ("v@:"), whichever the method
// takes; a missing action is reported once in the system log and skipped. A touch that begins on
// the control highlights it and sends touch-down; moves keep the highlight while the finger is
// inside the bounds; lifting inside sends touch-up-inside, outside touch-up-outside; a cancelled
// touch sends touch-cancel. A disabled control ignores touches.
#pragma once

#include "platform/ui/UIView.h"

#include <cstdint>
#include <vector>

enum UIControlEvents : std::uint64_t {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchDownRepeat = 1 << 1,
    UIControlEventTouchDragInside = 1 << 2,
    UIControlEventTouchDragOutside = 1 << 3,
    UIControlEventTouchDragEnter = 1 << 4,
    UIControlEventTouchDragExit = 1 << 5,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventAllTouchEvents = 0x0FFF,
    UIControlEventAllEvents = 0xFFFFFFFF,
};

enum UIControlState : std::uint64_t {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
};

class UIControl : public UIView {
    RT_DECLARE_CLASS(UIControl)
public:
    UIControl() = default;
    explicit UIControl(CGRect frame) : UIView(frame) {}

    void addTarget(id target, SEL action, std::uint64_t controlEvents);
    // A null target or action matches every one.
    void removeTarget(id target, SEL action, std::uint64_t controlEvents);
    [[nodiscard]] std::uint64_t allControlEvents() const;
    // Sends the action of every target registered for any of the events.
    void sendActionsForControlEvents(std::uint64_t controlEvents);

    [[nodiscard]] bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    [[nodiscard]] bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // Highlighted, disabled and selected as UIControlState bits.
    [[nodiscard]] std::uint64_t state() const;
    [[nodiscard]] bool isTracking() const { return tracking_; }
    [[nodiscard]] bool isTouchInside() const { return touchInside_; }

    void touchesBegan(UITouch* touch, UIEvent* event) override;
    void touchesMoved(UITouch* touch, UIEvent* event) override;
    void touchesEnded(UITouch* touch, UIEvent* event) override;
    void touchesCancelled(UITouch* touch, UIEvent* event) override;

protected:
    // After the highlighted, disabled or selected state has changed.
    virtual void stateDidChange() {}

private:
    [[nodiscard]] bool inside(UITouch* touch) const;
    void send(std::uint64_t controlEvents, UIEvent* event);

    struct Target {
        Weak<NSObject> target;
        SEL action;
        std::uint64_t events;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};
