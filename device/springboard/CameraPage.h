// The camera page of the lock screen and the motions that reach it: the slide-up that pulls the
// lock screen's content (its page view and foreground view) up off the screen to uncover the camera
// page, and the bounce, a short hop of the same content that hints at the slide.
//
// The camera page is the camera controller's `_cameraContainerView`, put at the back of the
// lock-screen view for as long as the page is up or on its way; it holds the camera preview
// placeholder. The page moves through these phases:
//   down     the lock screen as usual (the bounce happens here)
//   tracking the finger is pulling the content up
//   opening  the finger let go high enough: the content slides the rest of the way up
//   open     the camera page fills the screen
//   closing  the finger let go too low: the content slides back down
// Every step that the camera controller takes is a message to it (prepareForSlideUpAnimation,
// activateCamera, _didActivate, _removeCameraPreviewViews), so a method the add-on replaced is the
// one that runs; the page's own state here follows the finger and the animations, never what
// those methods did. The slides and the bounce are animated by one timer on the main run loop,
// 60 frames a second on its clock; every frame moves the views.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIKit.h"

namespace springboard {

class CameraPage {
public:
    enum class Phase { Down, Tracking, Opening, Open, Closing };

    static constexpr double kFrameInterval = 1.0 / 60;
    static constexpr double kSlideSeconds = 0.25; // the rest of the way up, or back down
    static constexpr double kOpenFraction = 0.25; // of the screen height, to open on lift
    static constexpr double kBounceHeight = 20;
    static constexpr double kBounceSeconds = 0.3;

    [[nodiscard]] Phase phase() const { return phase_; }
    [[nodiscard]] bool isDown() const { return phase_ == Phase::Down; }
    // How far the lock screen's content is raised now, in points (0 down, H open).
    [[nodiscard]] double lift() const { return lift_; }
    [[nodiscard]] bool isBouncing() const { return animation_ == Animation::Bounce; }
    // activateCamera ran: the camera runs and its preview shows the viewfinder.
    [[nodiscard]] bool isCameraRunning() const { return cameraRunning_; }
    // _didActivate ran on a page that is up: the camera is in use, which holds the idle countdown.
    [[nodiscard]] bool isActive() const { return active_; }

    // ---- The slide, from the hint manager's slide-up recogniser ----
    // From down: prepareForSlideUpAnimation, then the content follows the finger.
    void beginSlide(double rise);
    void trackSlide(double rise);
    // High enough (and not cancelled): activateCamera, the slide up, then _didActivate.
    // Otherwise the slide back down, then _removeCameraPreviewViews and the page goes.
    void endSlide(double rise, bool cancelled);

    // ---- The bounce, from the bounce animator ----
    // Only while down; a bounce in progress starts again.
    void bounce(id animator);

    // ---- Closing ----
    // From any phase but down, at once: the camera stops, _removeCameraPreviewViews, the page
    // leaves the lock-screen view and the content is back in place. False when already down.
    bool close();

    // ---- For the host methods ----
    void setCameraRunning(bool running) { cameraRunning_ = running; }
    void setActive(bool active) { active_ = active && !isDown(); }
    // The animation timer's callback (a stale timer is ignored).
    void animationFrame(NSTimer* timer);

    // Back to down with no message and no timer: a fresh boot, or the host going away.
    void reset();

private:
    enum class Animation { None, Bounce, Slide };

    void animate(Animation kind, double to, double seconds, id target, const char* selector);
    void stopAnimation();
    void finishAnimation(Animation kind);
    void setLift(double lift);
    // The steps after the content is back down: _removeCameraPreviewViews, the page goes.
    void removePage();
    [[nodiscard]] double screenHeight() const;

    Phase phase_ = Phase::Down;
    double lift_ = 0;
    bool cameraRunning_ = false;
    bool active_ = false;
    Animation animation_ = Animation::None;
    double from_ = 0, to_ = 0, start_ = 0, duration_ = 0;
    Ref<NSTimer> timer_;
};

// The camera objects' parts, made at boot. The controller's `_cameraContainerView`: a full-screen
// black view, the camera page.
void setUpCameraController(id controller);
// The hint manager's recognisers, attached to the lock-screen view, with the hint manager as their
// delegate: `_tapGesture` (a tap, target the bounce animator, action `_handleTapGesture:`) and
// `_panGesture` (the slide-up, target the hint manager, action `_handlePanGesture:`).
void attachHintGestures(id hintManager, id bounceAnimator, UIView* lockScreenView);

} // namespace springboard
