/*
 * Answers which touches an event carries: its single touch, or an empty list when there is none.
 */
#include "platform/ui/UIEvent.h"

RT_DEFINE_CLASS(UIEvent, NSObject)

std::vector<Ref<UITouch>> UIEvent::allTouches() const {
    if (!touch_) return {};
    return {touch_};
}

std::vector<Ref<UITouch>> UIEvent::touchesForView(const UIView* view) const {
    if (!touch_ || touch_->view() != view) return {};
    return {touch_};
}
