#include "device/springboard/Springboard.h"

#include "device/springboard/DeviceFolders.h"
#include "device/springboard/HostClasses.h"
#include "device/springboard/LockScreenView.h"
#include "device/springboard/NotificationCell.h"
#include "device/springboard/TextLimit.h"
#include "platform/audio/AVAudioSession.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/SystemLog.h"

#include <algorithm>

namespace springboard {

namespace {

Springboard* gCurrent = nullptr;

NSRunLoop* loop() {
    return NSRunLoop::mainRunLoop();
}

// User activity on the lock screen restarts the idle countdown through the backlight controller.
void noteUserActivity(NSObject* backlightController) {
    msgSend(backlightController, "resetLockScreenIdleTimer");
}

} // namespace

Springboard::Springboard(Configuration config) : config_(std::move(config)) {}

Springboard::~Springboard() {
    if (booted_) (void)shutdown();
}

Springboard* Springboard::current() {
    return gCurrent;
}

// ---- Lifecycle ----

foundation::Status Springboard::boot() {
    if (booted_) return foundation::Error{"the springboard is already booted"};
    if (gCurrent) return foundation::Error{"another springboard is booted in this process"};
    if (!config_.deviceRoot.empty()) foundation::DeviceRoot::set(config_.deviceRoot);
    UIScreen::mainScreen()->configure(config_.screenWidth, config_.screenHeight,
                                      config_.screenScale);
    foundation::Status status;
    loop()->perform([&] { status = bootInTurn(); });
    return status;
}

// Folders, classes (the host's, then the companion's), the add-on, then the objects and the first
// lit lock screen.
foundation::Status Springboard::bootInTurn() {
    if (foundation::Status s = makeStandardFolders(); !s) return s;
    if (foundation::Status s = registerHostClasses(); !s) return s;
    auto companion = companion::Companion::install(config_.companion);
    if (!companion) {
        (void)disposeHostClasses();
        return foundation::Error{companion.error()};
    }
    companion_ = std::move(*companion);
    gCurrent = this;
    booted_ = true;
    locked_ = true;
    displayOn_ = false;
    musicPlaying_ = false;
    backlight_.set(0);
    camera_.reset();

    foundation::Status status;
    (void)extensions_.loadAll(hostIdentity()); // nothing is loaded yet
    if (!config_.addonPath.empty()) {
        status = addon_.load(config_.addonPath);
        if (!status) foundation::SystemLog::shared().write("springboard: " + status.error());
    }

    window_ = make<UIWindow>();
    window_->makeKeyAndVisible();
    backlightController_ = makeHostObject(kBacklightControllerClass);
    controller_ = makeHostObjectAs<UIViewController>(kLockScreenViewControllerClass);
    cameraController_ = makeHostObject(kCameraControllerClass);
    hintManager_ = makeHostObject(kHintManagerClass);
    bounceAnimator_ = makeHostObject(kBounceAnimatorClass);
    setUpCameraController(cameraController_);

    Ref<UIView> view = msgSend<Ref<UIView>>(controller_.get(), "view"); // sends loadView
    attachHintGestures(hintManager_, bounceAnimator_, view);
    window_->addSubview(view); // didMoveToWindow
    companion_->showOver(window_);
    view->layoutIfNeeded(); // layoutSubviews
    msgSend(view.get(), "_setCurrentPage:", std::int64_t{1});
    turnDisplayOn();
    return status;
}

foundation::Status Springboard::shutdown() {
    if (!booted_) return {};
    foundation::Status status;
    // Every timer goes, the add-on's included; the clock keeps its kind and time.
    const bool systemClock = loop()->clockKind() == NSRunLoop::ClockKind::System;
    loop()->reset();
    if (systemClock) loop()->useSystemClock();
    backlight_.cancelTimers();
    camera_.reset(); // its animation timer holds a host object

    loop()->perform([&] {
        companion_->hide();
        for (const Ref<UIView>& v : window_->subviews())
            v->removeFromSuperview();
        window_->setHidden(true);
    });
    releaseHostObjects();
    // The add-on's static destructors release what it still holds of the host's views.
    status.add(addon_.unload());
    status.add(extensions_.unloadAll());
    status.add(companion_->uninstall());
    companion_.reset();
    status.add(disposeHostClasses());
    AVAudioSession::sharedInstance()->reset();

    gCurrent = nullptr;
    booted_ = false;
    displayOn_ = false;
    musicPlaying_ = false;
    backlight_.set(0);
    return status;
}

foundation::Status Springboard::respring() {
    foundation::Status status = shutdown();
    status.add(boot());
    return status;
}

void Springboard::releaseHostObjects() {
    nowPlaying_.reset();
    bounceAnimator_.reset();
    hintManager_.reset();
    cameraController_.reset();
    controller_.reset();
    backlightController_.reset();
    window_.reset();
}

// ---- Events ----

void Springboard::displayOn() {
    if (booted_) loop()->perform([&] { turnDisplayOn(); });
}

void Springboard::displayOff() {
    if (booted_) loop()->perform([&] { turnDisplayOff(); });
}

void Springboard::lockButton() {
    if (booted_) loop()->perform([&] { displayOn_ ? turnDisplayOff() : turnDisplayOn(); });
}

// On the camera page the camera controller handles the menu button.
void Springboard::home() {
    if (booted_)
        loop()->perform([&] {
            if (!displayOn_)
                turnDisplayOn();
            else if (locked_ && !camera_.isDown())
                (void)msgSend<bool>(cameraController_.get(), "handleMenuButtonTap");
        });
}

void Springboard::unlock() {
    if (!booted_ || !locked_) return;
    loop()->perform([&] {
        if (!displayOn_) turnDisplayOn();
        camera_.close();
        UIView* view = lockScreenView();
        msgSend(view, "_setCurrentPage:", std::int64_t{0});
        msgSend(controller_.get(), "finishUIUnlockFromSource:", 0);
        msgSend(controller_.get(), "viewDidDisappear:", true);
        view->removeFromSuperview(); // didMoveToWindow
        companion_->hide();
        locked_ = false;
        backlight_.stopIdleCountdown();
        // The lock screen's notifications are cleared once the phone is unlocked.
        if (UIView* foreground = lockScreenPart(view, "_foregroundView"))
            for (const Ref<UIView>& sub : foreground->subviews())
                if (sub->isKindOfClass(objc_getClass(kNotificationCellClass)))
                    sub->removeFromSuperview();
    });
}

void Springboard::lock() {
    if (booted_ && !locked_) loop()->perform([&] { relock(true); });
}

void Springboard::setPage(std::int64_t page) {
    if (!booted_ || !locked_) return;
    loop()->perform([&] {
        UIView* view = lockScreenView();
        UIScrollView* pages = lockScreenPageView(view);
        if (!pages) return;
        page = std::clamp<std::int64_t>(page, 0, pages->numberOfPages() - 1);
        camera_.close(); // first, so that the activity below restarts the countdown
        noteUserActivity(backlightController_);
        pages->scrollToPage(page);
        msgSend(view, "_setCurrentPage:", page);
        view->setNeedsLayout();
    });
}

void Springboard::notification(const std::string& text) {
    if (!booted_ || !locked_) return;
    loop()->perform([&] {
        // A notification lights a dark lock screen, as the phone does.
        if (!displayOn_)
            turnDisplayOn();
        else
            noteUserActivity(backlightController_);
        UIView* view = lockScreenView();
        UIView* foreground = lockScreenPart(view, "_foregroundView");
        if (!foreground) return;
        Ref<UIView> cell = makeNotificationCell(cutToLongestText(text, "notification text"));
        foreground->addSubview(cell);
        // The lock screen lists the newest notifications only: the oldest cell goes, so that a
        // notification costs the same however many came before it.
        std::size_t cells = 0;
        Ref<UIView> oldest;
        for (const Ref<UIView>& sub : foreground->subviews())
            if (sub->isKindOfClass(objc_getClass(kNotificationCellClass)) && cells++ == 0)
                oldest = sub;
        if (cells > kNotificationsKept) oldest->removeFromSuperview();
        // The commit lays out the lock-screen view (placing the cell), then the cell.
        cell->setNeedsLayout();
        view->setNeedsLayout();
    });
}

void Springboard::music(bool playing) {
    if (!booted_ || playing == musicPlaying_) return;
    loop()->perform([&] {
        musicPlaying_ = playing;
        if (playing) {
            nowPlaying_ = makeHostObject(kNowPlayingControllerClass);
            msgSend(nowPlaying_.get(), "_registerForNotifications");
        } else {
            nowPlaying_.reset();
        }
        UIView* view = lockScreenView();
        rt::send(Ref<UIView>(lockScreenPart(view, "_mediaControlsContainerView")),
                 &UIView::setHidden, !playing);
        companion_->setMusicShowing(playing);
        view->setNeedsLayout();
    });
}

void Springboard::touch(UITouchPhase phase, CGPoint point) {
    if (!booted_) return;
    if (phase == UITouchPhaseBegan) {
        if (!displayOn_) return; // the touch screen is off with the display
        loop()->perform([&] { noteUserActivity(backlightController_); });
    }
    // The touch screen: the lock screen's window and the windows above it (an alert's).
    UIWindow::deliverScreenTouch(window_.get(), phase, point);
}

// ---- Event bodies ----

void Springboard::turnDisplayOn() {
    if (displayOn_) return;
    displayOn_ = true;
    backlight_.set(1);
    msgSend(controller_.get(), "_handleDisplayTurnedOn");
    startIdleCountdown();
}

// A phone that goes dark locks: an unlocked one puts its lock screen back first.
void Springboard::turnDisplayOff() {
    if (!displayOn_) return;
    if (!locked_) relock(false);
    camera_.close();
    displayOn_ = false;
    backlight_.set(0);
    backlight_.stopIdleCountdown();
    msgSend(controller_.get(), "_handleDisplayTurnedOff");
}

void Springboard::relock(bool lightDisplay) {
    locked_ = true;
    UIView* view = lockScreenView();
    window_->addSubview(view); // didMoveToWindow
    companion_->showOver(window_);
    view->layoutIfNeeded(); // layoutSubviews
    msgSend(view, "_setCurrentPage:", std::int64_t{1});
    if (!lightDisplay) return;
    if (!displayOn_)
        turnDisplayOn();
    else
        startIdleCountdown();
}

// A camera in use keeps the display lit (its `_didActivate`), until its page closes.
void Springboard::startIdleCountdown() {
    if (displayOn_ && locked_ && !camera_.isActive() && config_.idleSeconds > 0)
        backlight_.restartIdleCountdown(backlightController_, config_.idleSeconds);
    else
        backlight_.stopIdleCountdown();
}

void Springboard::restartIdleCountdown() {
    if (!booted_ || !displayOn_) return;
    if (backlight_.isFading()) backlight_.set(1);
    startIdleCountdown();
}

// The fade's completion turns the display off; a hook that swallows the fade keeps it lit.
void Springboard::idleTimeout() {
    if (!booted_ || !displayOn_ || !locked_) return;
    Ref<NSBlock> completion = make<NSBlock>([] {
        if (Springboard* board = current()) board->turnDisplayOff();
    });
    msgSend(backlightController_.get(),
            "animateBacklightToFactor:duration:source:completion:", 0.0f, config_.fadeSeconds, 0,
            completion.get());
}

// ---- Wallpaper ----

foundation::Status Springboard::setWallpaperImage(const std::string& hostPath) {
    return wallpaper_.setImage(hostPath);
}

void Springboard::setWallpaperColor(double red, double green, double blue) {
    wallpaper_.setColour(red, green, blue);
}

// ---- State ----

std::int64_t Springboard::currentPage() const {
    UIScrollView* pages = lockScreenPageView(lockScreenView());
    return pages ? pages->currentPage() : 0;
}

std::int64_t Springboard::pageCount() const {
    UIScrollView* pages = lockScreenPageView(lockScreenView());
    return pages ? pages->numberOfPages() : 0;
}

UIView* Springboard::lockScreenView() const {
    return controller_ ? controller_->viewIfLoaded() : nullptr;
}

std::string Springboard::ivarNameOf(const UIView* view) const {
    std::string name = hostIvarNameOf(view);
    if (name.empty() && companion_) name = companion_->ivarNameOf(view);
    return name;
}

std::vector<id> Springboard::hostObjects() const {
    std::vector<id> objects = liveHostObjects();
    if (companion_)
        for (id o : companion_->objects())
            objects.push_back(o);
    return objects;
}

} // namespace springboard
