// Gesture recognisers: objects that watch the touches on a view and report a gesture to their
// targets by selector.
//
// A recogniser is attached to one view (which holds it strongly; `view()` is weak). When a finger
// goes down, the window offers the touch to the enabled recognisers of the hit view and of each of
// its ancestors; a recogniser whose delegate answers NO to `gestureRecognizer:shouldReceiveTouch:`
// ("B@:@@", asked through the runtime) does not see that touch. The subclass then moves the state
// along the phone's machine: possible (0) → began (1) → changed (2) → ended (3) for a continuous
// gesture, possible → ended (3, "recognized") for a discrete one, or cancelled (4) / failed (5).
// Every change to began, changed, ended or cancelled sends the action to each target ("v@:@" with
// the recogniser, or "v@:"); targets are weak. A target that lacks its action is reported once in
// the system log and skipped. When the touch has ended the recogniser goes back to possible, after
// the run-loop turn that delivered the end.
//
// As on the phone, when one recogniser of a touch begins or recognises, the others of the same
// touch that are still possible fail, unless a delegate answers YES to
// `gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:` ("B@:@@"); and the hit
// view's own touch handling is cancelled (cancelsTouchesInView, on by default).
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/UITouch.h"

#include "platform/runtime/Runtime.h"

#include <cstdint>
#include <utility>
#include <vector>

class UIEvent;

enum UIGestureRecognizerState : std::int64_t {
    UIGestureRecognizerStatePossible = 0,
    UIGestureRecognizerStateBegan = 1,
    UIGestureRecognizerStateChanged = 2,
    UIGestureRecognizerStateEnded = 3,
    UIGestureRecognizerStateCancelled = 4,
    UIGestureRecognizerStateFailed = 5,
    UIGestureRecognizerStateRecognized = UIGestureRecognizerStateEnded,
};

class UIGestureRecognizer : public NSObject {
    RT_DECLARE_CLASS(UIGestureRecognizer)
public:
    UIGestureRecognizer() = default;
    // The phone's initWithTarget:action:.
    UIGestureRecognizer(id target, SEL action);
    ~UIGestureRecognizer() override;

    // initWithTarget:action: for a recogniser made by class_createInstance; answers itself.
    UIGestureRecognizer* initWithTarget(id target, SEL action);
    void addTarget(id target, SEL action);
    // A null target removes the action from every target; a null action every action of it.
    void removeTarget(id target, SEL action);

    [[nodiscard]] UIGestureRecognizerState state() const { return state_; }
    // The (target, action) pairs, for the device's state dump; a target that is gone reads null.
    [[nodiscard]] std::vector<std::pair<id, SEL>> targetActions() const {
        std::vector<std::pair<id, SEL>> out;
        for (const auto& t : targets_) out.emplace_back(t.target.get(), t.action);
        return out;
    }
    [[nodiscard]] UIView* view() const;
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    // Disabling a recogniser in the middle of a gesture cancels it (began or changed: state 4
    // with the action; possible: failed) and sets it back to possible.
    void setEnabled(bool enabled);
    [[nodiscard]] id delegate() const { return delegate_.get(); }
    void setDelegate(id delegate) { delegate_ = delegate; }
    [[nodiscard]] bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

    // Where the touch is (or was last), in `view`'s coordinates; null gives window coordinates.
    [[nodiscard]] CGPoint locationInView(const UIView* view) const;
    // The touch at `index` (0 with one finger); an index past the touches gives (0, 0).
    [[nodiscard]] CGPoint locationOfTouch(std::uint64_t index, const UIView* view) const;
    // 1 while the recogniser follows a touch (through the action of its end), else 0.
    [[nodiscard]] std::uint64_t numberOfTouches() const;

    // The platform cancelling the gesture (an incoming call, the display going off): a gesture
    // that began goes to cancelled (4) and its action is sent; one still possible fails. The rest
    // of the touch is then ignored.
    void cancel();

    // ---- For the window's touch delivery ----
    // Asks the delegate, when there is one, whether this recogniser may see the touch.
    bool shouldReceiveTouch(UITouch* touch);
    // Whether the delegates of either recogniser let the two recognise together.
    bool shouldRecognizeSimultaneouslyWith(UIGestureRecognizer* other);
    void beginTracking(UITouch* touch, UIEvent* event);
    void deliverMoved(UITouch* touch, UIEvent* event);
    void deliverEnded(UITouch* touch, UIEvent* event);
    void deliverCancelled(UITouch* touch, UIEvent* event);
    // Another recogniser of the same touch has won: fail if still possible.
    void failForOtherRecognizer();
    // The touch is over: back to possible, ready for the next touch.
    void finishTouchSequence();

protected:
    // What the subclass does with the touch; called only while the gesture is not over.
    virtual void touchesBegan(UITouch* touch, UIEvent* event) {}
    virtual void touchesMoved(UITouch* touch, UIEvent* event) {}
    virtual void touchesEnded(UITouch* touch, UIEvent* event) {}
    // The default cancels a gesture that began and fails one that is still possible.
    virtual void touchesCancelled(UITouch* touch, UIEvent* event);
    // Clears the subclass's own state (timers, start points) when the recogniser goes back to
    // possible.
    virtual void reset() {}

    // Moves the state and tells the targets (see the header comment).
    void setState(UIGestureRecognizerState state);
    [[nodiscard]] bool isOver() const;
    // The touch followed now, in window coordinates.
    [[nodiscard]] CGPoint locationInWindow() const;
    [[nodiscard]] UITouch* trackedTouch() const { return touch_.get(); }

private:
    friend class UIView;
    void attachToView(UIView* view);
    void sendActions();
    void stopFollowing();

    struct Target {
        Weak<NSObject> target;
        SEL action;
    };
    std::vector<Target> targets_;
    Weak<NSObject> view_;
    Weak<NSObject> delegate_;
    Ref<UITouch> touch_;
    CGPoint lastLocation_; // window coordinates
    Weak<NSObject> lastWindow_;
    UIGestureRecognizerState state_ = UIGestureRecognizerStatePossible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
};
