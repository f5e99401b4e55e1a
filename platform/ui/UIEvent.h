// The touches of one event: with one finger, the one touch the window is delivering.
#pragma once

#include "platform/ui/UITouch.h"

#include <vector>

enum UIEventType : std::int64_t {
    UIEventTypeTouches = 0,
};

class UIEvent : public NSObject {
    RT_DECLARE_CLASS(UIEvent)
public:
    UIEvent() = default;
    explicit UIEvent(UITouch* touch) : touch_(touch) {}

    [[nodiscard]] UIEventType type() const { return UIEventTypeTouches; }
    [[nodiscard]] std::vector<Ref<UITouch>> allTouches() const;
    // The touches that began on `view`.
    [[nodiscard]] std::vector<Ref<UITouch>> touchesForView(const UIView* view) const;
    [[nodiscard]] double timestamp() const { return touch_ ? touch_->timestamp() : 0; }

private:
    Ref<UITouch> touch_;
};
