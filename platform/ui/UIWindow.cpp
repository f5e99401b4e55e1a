/*
 * Picks the window for each touch on the screen and carries the touch to gesture recognisers and
 * the hit view. deliverScreenTouch chooses the window, sendTouch runs deliver as a run-loop turn,
 * and begin collects the recognisers that follow the touch until finishTouch lets them go.
 * Recognisers call back through gestureRecognizerDidRecognize, which can take the touch away from
 * the view. The key window, the list of live windows and the window holding the screen's touch are
 * shared by the whole process.
 */
#include "platform/ui/UIWindow.h"

#include "platform/ui/UIEvent.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewController.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <utility>

RT_DEFINE_CLASS(UIWindow, UIView)

namespace {
Weak<UIWindow>& keySlot() {
    static auto* slot = new Weak<UIWindow>; // for the life of the process
    return *slot;
}

// Every live window, in the order made.
std::vector<UIWindow*>& allWindows() {
    // Plain pointers that own nothing: the constructor adds a window and the destructor takes it
    // out.
    static auto* windows = new std::vector<UIWindow*>; // for the life of the process
    return *windows;
}

// The window that took the screen's touch-down, until the touch ends.
Weak<UIWindow>& touchedSlot() {
    static auto* slot = new Weak<UIWindow>; // for the life of the process
    return *slot;
}
} // namespace

UIWindow::UIWindow() : UIWindow(UIScreen::mainScreen()->bounds()) {}

UIWindow::UIWindow(CGRect frame) : UIView(frame) {
    setHidden(true);
    allWindows().push_back(this);
}

UIWindow::~UIWindow() {
    auto& windows = allWindows();
    // The erase relies on the entry being there, as erasing end() is undefined. The default
    // constructor delegates to the one that registers, so both paths add it.
    windows.erase(std::find(windows.begin(), windows.end(), this));
}

std::vector<UIWindow*> UIWindow::windowsFrom(const UIWindow* base) {
    std::vector<UIWindow*> out;
    if (!base) return out;
    // With a base at level 0, a window at 2000 is included but another window at level 0 is not,
    // whichever was made first.
    for (UIWindow* w : allWindows())
        if (!w->isHidden() && (w == base || w->level_ > base->level_)) out.push_back(w);
    // The stable sort keeps windows of equal level in the order made, so the later one counts as
    // nearer the front.
    std::stable_sort(out.begin(), out.end(),
                     [](const UIWindow* a, const UIWindow* b) { return a->level_ < b->level_; });
    return out;
}

Ref<UIView> UIWindow::hitTestScreen(const UIWindow* base, CGPoint point) {
    const std::vector<UIWindow*> windows = windowsFrom(base);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        // Screen to window coordinates: with a frame origin of (0, 20), the screen point (100,
        // 120) becomes (100, 100).
        const CGRect f = (*it)->frame();
        if (Ref<UIView> hit =
                (*it)->hitTest(CGPointMake(point.x - f.origin.x, point.y - f.origin.y), nullptr))
            return hit;
    }
    return nullptr;
}

UITouch* UIWindow::screenTouch() {
    Ref<UIWindow> touched = touchedSlot().lock();
    return touched ? touched->activeTouch() : nullptr;
}

void UIWindow::deliverScreenTouch(UIWindow* base, UITouchPhase phase, CGPoint point) {
    auto inWindow = [&](UIWindow* w) {
        const CGRect f = w->frame();
        return CGPointMake(point.x - f.origin.x, point.y - f.origin.y);
    };
    Ref<UIWindow> touched = touchedSlot().lock();
    // Later phases go to the window that took the touch-down, whatever base is passed and whatever
    // windows have appeared since.
    if (phase != UITouchPhaseBegan) {
        if (!touched) return; // a move or lift without a touch-down is ignored
        touched->sendTouch(phase, inWindow(touched.get()));
        if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled) touchedSlot() = nullptr;
        return;
    }
    // The windows over the base are asked top down; the base, when none takes the touch,
    // hit-tests it itself as it delivers it (once, with the touch's event).
    Ref<UIWindow> target;
    Ref<UIView> hit;
    const std::vector<UIWindow*> windows = windowsFrom(base);
    for (auto it = windows.rbegin(); it != windows.rend() && !target; ++it) {
        // The other windows in the list all have a higher level, so reaching the base means every
        // one of them has declined.
        if (*it == base) break;
        if ((hit = (*it)->hitTest(inWindow(*it), nullptr))) target = *it;
    }
    if (!target) target = base;
    // A window cancels only its own old touch when a new one begins, so a touch held by a
    // different window has to be cancelled here.
    if (touched && touched != target && touched->activeTouch())
        touched->sendTouch(UITouchPhaseCancelled, inWindow(touched.get()));
    // Set before the touch is sent, so screenTouch() already finds this window while handlers run.
    touchedSlot() = target.get();
    if (!target) return;
    // Hands over the view found above so that begin does not hit-test again. It is null when the
    // base was chosen as the fallback.
    target->presetHit_ = hit;
    target->sendTouch(UITouchPhaseBegan, inWindow(target.get()));
}

void UIWindow::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
}

void UIWindow::makeKeyWindow() {
    // The slot is weak: being key does not keep a window alive. Visibility is not changed here.
    keySlot() = this;
}

UIWindow* UIWindow::keyWindow() {
    return keySlot().get();
}

void UIWindow::setRootViewController(UIViewController* controller) {
    if (controller == root_.get()) return;
    // isViewLoaded is asked first so that view() cannot load a view just to remove it. A view
    // since moved to another parent is left there.
    if (root_ && root_->isViewLoaded() && root_->view()->superview() == this)
        root_->view()->removeFromSuperview();
    root_ = controller;
    if (!controller) return;
    UIView* view = controller->view();
    if (!view) return;
    view->setFrame(bounds());
    addSubview(view);
}

void UIWindow::sendTouch(UITouchPhase phase, CGPoint locationInWindow) {
    Ref<UIWindow> keep(this);
    // The block borrows the arguments by reference and finishTouch follows at once, so this
    // depends on perform running it before returning. The recognisers are reset after the turn,
    // not within it.
    NSRunLoop::mainRunLoop()->perform([&] { deliver(phase, locationInWindow); });
    if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled) finishTouch();
}

void UIWindow::deliver(UITouchPhase phase, CGPoint location) {
    const double now = NSRunLoop::mainRunLoop()->now();
    if (phase == UITouchPhaseBegan) {
        if (touch_) {
            // The old touch is cancelled where it was, not at the new finger's point, and its
            // recognisers are reset before begin collects new ones.
            deliver(UITouchPhaseCancelled, touch_->locationInView(nullptr));
            finishTouch();
        }
        return begin(location, now);
    }
    if (!touch_) return; // a move or lift without a touch-down is ignored
    Ref<UITouch> touch = touch_;
    Ref<UIEvent> event = event_;
    touch->update(phase, location, now);
    // A stationary phase only updates the touch; neither recognisers nor the view are told.
    if (phase == UITouchPhaseStationary) return;
    // Iterates over a copy, because a handler that ends or restarts the touch changes
    // recognizers_.
    const std::vector<Ref<UIGestureRecognizer>> recognizers = recognizers_;
    for (const Ref<UIGestureRecognizer>& r : recognizers) {
        if (phase == UITouchPhaseMoved)
            r->deliverMoved(touch, event);
        else if (phase == UITouchPhaseEnded)
            r->deliverEnded(touch, event);
        else
            r->deliverCancelled(touch, event);
    }
    UIView* view = touch->view();
    // Checked after the recognisers have run: one that recognised during this phase may have
    // cancelled the view's touch, and the view must not get a further call.
    if (!view || viewTouchCancelled_) return;
    if (phase == UITouchPhaseMoved)
        view->touchesMoved(touch, event);
    else if (phase == UITouchPhaseEnded)
        view->touchesEnded(touch, event);
    else
        view->touchesCancelled(touch, event);
}

void UIWindow::begin(CGPoint location, double now) {
    touch_ = make<UITouch>();
    event_ = make<UIEvent>(touch_.get());
    Ref<UITouch> touch = touch_;
    Ref<UIEvent> event = event_;
    // The preset view is used up here, so a later touch-down sent straight to the window does its
    // own hit-test.
    Ref<UIView> hit = presetHit_ ? std::exchange(presetHit_, nullptr) : hitTest(location, event);
    touch->begin(this, hit, location, now);
    viewTouchCancelled_ = false;
    recognizers_.clear();
    // A touch that hits nothing stays active until it lifts, but with no recognisers and no view
    // to tell.
    if (!hit) return;
    // Goes from the hit view up to the root, so recognisers on inner views come first.
    for (UIView* v = hit; v; v = v->superview())
        for (const Ref<UIGestureRecognizer>& r : v->gestureRecognizers())
            if (r->isEnabled() && r->shouldReceiveTouch(touch)) recognizers_.push_back(r);
    const std::vector<Ref<UIGestureRecognizer>> recognizers = recognizers_;
    // Tracking starts only when the list is complete, so a recogniser that recognises on
    // touch-down can fail all the others.
    for (const Ref<UIGestureRecognizer>& r : recognizers)
        r->beginTracking(touch, event);
    if (!viewTouchCancelled_) hit->touchesBegan(touch, event);
}

void UIWindow::finishTouch() {
    // Emptied before the resets, so a recogniser calling back during finishTouchSequence finds no
    // others to fail. touch_ is still set at that point.
    const std::vector<Ref<UIGestureRecognizer>> recognizers = std::move(recognizers_);
    recognizers_.clear();
    for (const Ref<UIGestureRecognizer>& r : recognizers)
        r->finishTouchSequence();
    touch_ = nullptr;
    event_ = nullptr;
}

void UIWindow::gestureRecognizerDidRecognize(UIGestureRecognizer* recognizer) {
    Ref<UIGestureRecognizer> keep(recognizer);
    const std::vector<Ref<UIGestureRecognizer>> recognizers = recognizers_;
    // Only recognisers still in the possible state are failed; one that has already begun
    // continues. The recogniser that succeeded is the one asked whether both may run.
    for (const Ref<UIGestureRecognizer>& other : recognizers)
        if (other.get() != recognizer && other->state() == UIGestureRecognizerStatePossible &&
            !recognizer->shouldRecognizeSimultaneouslyWith(other))
            other->failForOtherRecognizer();
    if (recognizer->cancelsTouchesInView()) cancelViewTouch();
}

void UIWindow::cancelViewTouch() {
    if (viewTouchCancelled_ || !touch_) return;
    // Set before the view is told, so a nested call returns at once and the view is cancelled at
    // most once per touch. begin clears it for the next touch.
    viewTouchCancelled_ = true;
    Ref<UITouch> touch = touch_;
    Ref<UIEvent> event = event_;
    if (UIView* view = touch->view()) view->touchesCancelled(touch, event);
}
