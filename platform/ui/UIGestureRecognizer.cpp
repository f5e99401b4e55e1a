/*
 * Follows one touch for a gesture and turns state changes into action messages. beginTracking
 * takes the touch and the deliver methods pass its later phases to the subclass's handlers, which
 * call setState; that tells the window of a recognition and then sends the actions. Once the
 * gesture is over, deliveries are dropped until finishTouchSequence returns it to possible. A
 * non-null touch_ means a touch is being followed, while lastLocation_ and lastWindow_ outlive it
 * so that positions can still be asked for. Several methods hold a strong reference to this, since
 * an action may release the recogniser.
 */
#include "platform/ui/UIGestureRecognizer.h"

#include "platform/ui/TargetAction.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>

RT_DEFINE_CLASS(UIGestureRecognizer, NSObject)

UIGestureRecognizer::UIGestureRecognizer(id target, SEL action) {
    addTarget(target, action);
}

UIGestureRecognizer::~UIGestureRecognizer() = default;

UIGestureRecognizer* UIGestureRecognizer::initWithTarget(id target, SEL action) {
    addTarget(target, action);
    return this;
}

void UIGestureRecognizer::addTarget(id target, SEL action) {
    if (!target || !action) return;
    // A pair already listed is not added again, so one state change sends it a single action.
    for (const Target& t : targets_)
        if (t.target.get() == target && t.action == action) return;
    targets_.push_back({Weak<NSObject>(target), action});
}

void UIGestureRecognizer::removeTarget(id target, SEL action) {
    // A null argument matches everything on its side, so two nulls clear the whole list.
    std::erase_if(targets_, [&](const Target& t) {
        return (!target || t.target.get() == target) && (!action || t.action == action);
    });
}

UIView* UIGestureRecognizer::view() const {
    return dynamic_cast<UIView*>(view_.get());
}

void UIGestureRecognizer::attachToView(UIView* view) {
    // state_ is written directly, not through setState, so no action is sent.
    if (touch_) { // leaving the view in the middle of a touch ends the gesture quietly
        reset();
        stopFollowing();
        state_ = UIGestureRecognizerStatePossible;
    }
    view_ = view;
}

void UIGestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled || !touch_) return;
    // The cancel action sent below may drop the last outside reference, and the members are still
    // used after it.
    Ref<UIGestureRecognizer> keep(this);
    if (state_ == UIGestureRecognizerStateBegan || state_ == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateCancelled);
    else if (state_ == UIGestureRecognizerStatePossible)
        setState(UIGestureRecognizerStateFailed);
    // A long press disabled in state changed (2) has by now sent its action with cancelled (4);
    // this last step to possible (0) is silent.
    reset();
    stopFollowing();
    state_ = UIGestureRecognizerStatePossible;
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    const CGPoint p = touch_ ? locationInWindow() : lastLocation_;
    if (!view) return p;
    // The stored point is in window coordinates, so the conversion starts from the window
    // remembered in beginTracking, not from the view the recogniser is attached to.
    return view->convertPointFromView(p, dynamic_cast<UIWindow*>(lastWindow_.get()));
}

CGPoint UIGestureRecognizer::locationOfTouch(std::uint64_t index, const UIView* view) const {
    if (index >= numberOfTouches()) return CGPointZero;
    return locationInView(view);
}

std::uint64_t UIGestureRecognizer::numberOfTouches() const {
    return touch_ ? 1 : 0;
}

CGPoint UIGestureRecognizer::locationInWindow() const {
    return touch_ ? touch_->locationInView(nullptr) : lastLocation_;
}

void UIGestureRecognizer::cancel() {
    if (!touch_ || isOver()) return;
    // The event is null here, so an override of touchesCancelled must not rely on having one.
    touchesCancelled(touch_, nullptr);
}

bool UIGestureRecognizer::isOver() const {
    return state_ == UIGestureRecognizerStateEnded || state_ == UIGestureRecognizerStateCancelled ||
           state_ == UIGestureRecognizerStateFailed;
}

bool UIGestureRecognizer::shouldReceiveTouch(UITouch* touch) {
    if (!delegate_) return true;
    return ui::askDelegate(delegate_.get(), rt::sel("gestureRecognizer:shouldReceiveTouch:"), this,
                           touch, true, "UIGestureRecognizer");
}

bool UIGestureRecognizer::shouldRecognizeSimultaneouslyWith(UIGestureRecognizer* other) {
    static SEL question =
        rt::sel("gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:");
    // Each delegate is asked with its own recogniser first and the other second. One yes is
    // enough, and the second delegate is asked only if the first did not agree.
    auto ask = [&](UIGestureRecognizer* a, UIGestureRecognizer* b) {
        return a->delegate() &&
               ui::askDelegate(a->delegate(), question, a, b, false, "UIGestureRecognizer");
    };
    return ask(this, other) || ask(other, this);
}

void UIGestureRecognizer::beginTracking(UITouch* touch, UIEvent* event) {
    if (!touch || !enabled_) return;
    Ref<UIGestureRecognizer> keep(this);
    // The touch, window and location are stored before the handler runs, because the subclass
    // reads them through locationInWindow and trackedTouch.
    touch_ = touch;
    lastWindow_ = touch->window();
    lastLocation_ = touch->locationInView(nullptr);
    touchesBegan(touch, event);
}

void UIGestureRecognizer::deliverMoved(UITouch* touch, UIEvent* event) {
    // Ignores a touch other than the one followed, and the rest of a touch whose gesture is
    // already over. touch_ stays set in that case, so numberOfTouches still gives 1.
    if (touch != touch_.get() || !enabled_ || isOver()) return;
    Ref<UIGestureRecognizer> keep(this);
    lastLocation_ = touch->locationInView(nullptr);
    touchesMoved(touch, event);
}

void UIGestureRecognizer::deliverEnded(UITouch* touch, UIEvent* event) {
    if (touch != touch_.get() || !enabled_ || isOver()) return;
    Ref<UIGestureRecognizer> keep(this);
    lastLocation_ = touch->locationInView(nullptr);
    touchesEnded(touch, event);
}

void UIGestureRecognizer::deliverCancelled(UITouch* touch, UIEvent* event) {
    if (touch != touch_.get() || !enabled_ || isOver()) return;
    Ref<UIGestureRecognizer> keep(this);
    touchesCancelled(touch, event);
}

void UIGestureRecognizer::touchesCancelled(UITouch*, UIEvent*) {
    if (state_ == UIGestureRecognizerStateBegan || state_ == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateCancelled);
    else if (state_ == UIGestureRecognizerStatePossible)
        setState(UIGestureRecognizerStateFailed);
}

void UIGestureRecognizer::failForOtherRecognizer() {
    if (touch_ && state_ == UIGestureRecognizerStatePossible)
        setState(UIGestureRecognizerStateFailed);
}

void UIGestureRecognizer::finishTouchSequence() {
    if (!touch_) return;
    Ref<UIGestureRecognizer> keep(this);
    // reset runs while the touch and the final state can still be read; only then are they
    // cleared.
    reset();
    stopFollowing();
    state_ = UIGestureRecognizerStatePossible;
}

void UIGestureRecognizer::stopFollowing() {
    // Saves the last position before letting go of the touch, so locationInView keeps answering
    // afterwards.
    if (touch_) lastLocation_ = touch_->locationInView(nullptr);
    touch_ = nullptr;
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    const UIGestureRecognizerState previous = state_;
    // Repeating a state does nothing, except for changed, where each further move must send the
    // action again.
    if (state == previous && state != UIGestureRecognizerStateChanged) return;
    Ref<UIGestureRecognizer> keep(this);
    state_ = state;
    if (touch_) lastLocation_ = touch_->locationInView(nullptr);
    // Only leaving possible counts as recognition. A continuous gesture going from changed to
    // ended is not announced again, because the window heard of it at began.
    const bool recognised =
        previous == UIGestureRecognizerStatePossible &&
        (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateEnded);
    // The window hears of the recognition before the targets do, with state_ already at its new
    // value.
    if (recognised && touch_)
        if (UIWindow* w = touch_->window()) w->gestureRecognizerDidRecognize(this);
    if (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged ||
        state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled)
        sendActions();
}

void UIGestureRecognizer::sendActions() {
    const std::vector<Target> targets = targets_; // an action may add or remove targets
    // The lock keeps a target alive during its action; one that is already gone is skipped.
    for (const Target& t : targets)
        if (Ref<NSObject> target = t.target.lock())
            ui::sendAction(target, t.action, this, nullptr, "UIGestureRecognizer");
}
