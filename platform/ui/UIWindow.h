// A window: the root of a view tree on screen, and the place where the device delivers touches.
//
// A view is "in a window" when it or one of its ancestors is a UIWindow. As on the phone, a window
// starts hidden; `makeKeyAndVisible` shows it and makes it the key window. Its frame is in screen
// coordinates (by default the screen's bounds).
//
// Touches: the device sends one finger's phases with `sendTouch`, in window coordinates, each as
// one run-loop turn (so the display commits after it). A touch-down hit-tests the window
// (hitTest:withEvent: through the runtime) and the touch keeps that view until it lifts. Every
// phase goes first to the gesture recognisers that accepted the touch (those of the hit view and
// of its ancestors), then to the hit view's responder calls, unless a recogniser has claimed the
// touch (see UIGestureRecognizer.h). After the turn that delivers the lift or cancellation, the
// recognisers go back to possible. A touch-down while a touch is still down first cancels the old
// one.
//
// The screen: windows stack by level (an alert window above the normal ones), windows of one
// level in the order they were made. The device's touch screen (`deliverScreenTouch`) gives a
// touch-down to the topmost visible window whose hit-test finds a view under the finger, and the
// touch's later phases to that same window. An alert window's dimming view fills the screen, so
// while an alert is shown (UIAlertView.h) every new touch is the alert window's: the alert's
// buttons take it and nothing below sees it; a touch that began before the alert appeared goes on
// to its end in its own window.
#pragma once

#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"

#include <vector>

class UIEvent;
class UIGestureRecognizer;
class UIViewController;

using UIWindowLevel = double;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;

class UIWindow : public UIView {
    RT_DECLARE_CLASS(UIWindow)
public:
    UIWindow(); // the screen's bounds
    explicit UIWindow(CGRect frame);
    ~UIWindow() override;

    void makeKeyAndVisible();
    void makeKeyWindow();
    [[nodiscard]] bool isKeyWindow() const { return keyWindow() == this; }
    // The key window, or null.
    static UIWindow* keyWindow();

    // The controller whose view fills the window (added as a subview with the window's bounds).
    [[nodiscard]] UIViewController* rootViewController() const { return root_.get(); }
    void setRootViewController(UIViewController* controller);

    [[nodiscard]] UIWindowLevel windowLevel() const { return level_; }
    void setWindowLevel(UIWindowLevel level) { level_ = level; }

    // The visible windows at `base`'s level or above, back to front: `base` and the windows
    // stacked over it (an alert window). `base` itself only when it is visible.
    static std::vector<UIWindow*> windowsFrom(const UIWindow* base);
    // The view a touch at a point of the screen would land on: the hit-test of the topmost of
    // those windows that finds one, or null.
    static Ref<UIView> hitTestScreen(const UIWindow* base, CGPoint pointOnScreen);
    // The device's touch screen, one finger at a point in screen coordinates, over `base` and the
    // windows above it (see the header comment).
    static void deliverScreenTouch(UIWindow* base, UITouchPhase phase, CGPoint pointOnScreen);
    // The finger down on the touch screen (in whichever window took it), or null.
    [[nodiscard]] static UITouch* screenTouch();

    // The device's touch input: one finger, at a point in window coordinates.
    void sendTouch(UITouchPhase phase, CGPoint locationInWindow);
    // The finger that is down, or null.
    [[nodiscard]] UITouch* activeTouch() const { return touch_.get(); }

    // For recognisers: `recognizer` has just begun or recognised its gesture.
    void gestureRecognizerDidRecognize(UIGestureRecognizer* recognizer);

private:
    void deliver(UITouchPhase phase, CGPoint location);
    void begin(CGPoint location, double now);
    void finishTouch();
    void cancelViewTouch();

    UIWindowLevel level_ = UIWindowLevelNormal;
    Ref<UIViewController> root_;
    Ref<UIView> presetHit_; // the screen's hit-test of the next touch-down, when it made one
    Ref<UITouch> touch_;
    Ref<UIEvent> event_;
    std::vector<Ref<UIGestureRecognizer>> recognizers_; // those following the current touch
    bool viewTouchCancelled_ = false;
};
