// The simulated phone's lock-screen process: the behaviour model of docs/host.md.
//
// `Springboard` boots the host (standard folders, host classes, the companion package when the
// device has it, the add-ons the hooking framework's loader finds for it in the device root's
// add-on folder and one more library given by path, window, controllers and the lock-screen
// view), then turns
// each device event into one run-loop turn in which it drives its objects only by message send, so
// that a method the add-on replaced is the one that runs. The order of the calls in Springboard.cpp
// is the order docs/host.md gives; read the two side by side.
//
// One springboard is booted at a time (the class registry is the process's); the host methods
// reach it through `Springboard::current()`. Events sent while it is not booted do nothing.
// `respring()` tears everything down — timers, views, host objects, the add-on (checked to be
// really unloaded), the host classes, the audio session — and boots again: files stay, the add-ons
// are loaded afresh from the add-on folder (a rebuilt one is picked up) and install their hooks
// into the new classes.
#pragma once

#include "device/companion/Companion.h"
#include "device/springboard/AddonLoader.h"
#include "device/springboard/Backlight.h"
#include "device/springboard/CameraPage.h"
#include "device/springboard/HostIdentity.h"
#include "device/springboard/Wallpaper.h"
#include "platform/foundation/Expected.h"
#include "platform/substrate/ExtensionLoader.h"
#include "platform/ui/UIKit.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace springboard {

struct Configuration {
    // Set as the device root at boot when not empty; otherwise the root already set is used.
    std::filesystem::path deviceRoot;
    // One more add-on library to load after those of the add-on folder; empty: none.
    std::string addonPath;
    companion::Mode companion = companion::Mode::Absent;
    // Seconds of no activity on the lit lock screen before the backlight fades out; 0 or less
    // keeps it lit (the phone's auto-lock set to never).
    double idleSeconds = 8;
    double fadeSeconds = 0.5;
    // The main screen, in points, and its pixels per point.
    double screenWidth = 320, screenHeight = 568, screenScale = 2;
};

class Springboard {
public:
    explicit Springboard(Configuration config = {});
    ~Springboard(); // shuts down when booted
    Springboard(const Springboard&) = delete;
    Springboard& operator=(const Springboard&) = delete;

    // The booted springboard, or null.
    static Springboard* current();

    // ---- Lifecycle ----
    // Boots as one run-loop turn. The add-on given by path that cannot be loaded is reported
    // (dlopen's message) and the host boots without it; one of the add-on folder's that cannot is
    // logged and skipped; any other failure leaves the host shut down.
    foundation::Status boot();
    // Tears the host down (see the header comment). Reports an add-on that stayed loaded and host
    // objects that outlived the host (their classes then stay registered).
    foundation::Status shutdown();
    // shutdown() then boot(); both steps' failures are reported.
    foundation::Status respring();
    [[nodiscard]] bool isBooted() const { return booted_; }
    [[nodiscard]] const Configuration& configuration() const { return config_; }
    // Takes effect at the next boot.
    void setConfiguration(Configuration config) { config_ = std::move(config); }

    // ---- Device events: each is one run-loop turn ----
    void displayOn();
    void displayOff();
    void lockButton(); // lit: off at once; dark: on
    void home();       // the menu button: lights a dark lock screen, or closes the camera page
    void unlock();
    void lock();
    void setPage(std::int64_t page);
    // A notification whose message is cut to `kLongestText` bytes; the lock screen keeps the
    // newest `kNotificationsKept` of them.
    void notification(const std::string& text);
    static constexpr std::size_t kNotificationsKept = 50;
    void music(bool playing);
    // One finger's phase at a point in window coordinates (the window makes it a turn).
    void touch(UITouchPhase phase, CGPoint point);

    // ---- Wallpaper (kept across reboots) ----
    foundation::Status setWallpaperImage(const std::string& hostPath);
    void setWallpaperColor(double red, double green, double blue);
    [[nodiscard]] const render::Wallpaper& wallpaper() const { return wallpaper_.description(); }
    [[nodiscard]] Wallpaper& wallpaperSampler() { return wallpaper_; }

    // ---- State ----
    [[nodiscard]] bool isDisplayOn() const { return displayOn_; }
    [[nodiscard]] double backlightFactor() const { return backlight_.factor(); }
    [[nodiscard]] const Backlight& backlight() const { return backlight_; }
    // The lock screen's page (0 passcode, 1 lock screen), as its page view shows it.
    [[nodiscard]] std::int64_t currentPage() const;
    // How many pages the lock screen has (0 before boot).
    [[nodiscard]] std::int64_t pageCount() const;
    [[nodiscard]] bool isLocked() const { return locked_; }
    [[nodiscard]] bool isMusicPlaying() const { return musicPlaying_; }
    [[nodiscard]] UIWindow* window() const { return window_.get(); }
    [[nodiscard]] UIViewController* lockScreenController() const { return controller_.get(); }
    [[nodiscard]] UIView* lockScreenView() const;
    [[nodiscard]] NSObject* backlightController() const { return backlightController_.get(); }
    [[nodiscard]] NSObject* cameraController() const { return cameraController_.get(); }
    [[nodiscard]] NSObject* hintManager() const { return hintManager_.get(); }
    [[nodiscard]] NSObject* bounceAnimator() const { return bounceAnimator_.get(); }
    // The camera page: its phase, the lock screen's lift, the camera's state.
    [[nodiscard]] const CameraPage& cameraPage() const { return camera_; }
    // Null when the device has no companion package.
    [[nodiscard]] companion::Companion* companion() const {
        return companion_ && companion_->mode() != companion::Mode::Absent ? companion_.get()
                                                                           : nullptr;
    }
    [[nodiscard]] bool isAddonLoaded() const {
        return addon_.isLoaded() || !extensions_.loaded().empty();
    }
    // The phone paths of the add-ons loaded from the add-on folder, in load order.
    [[nodiscard]] std::vector<std::string> loadedExtensions() const { return extensions_.loaded(); }
    // The instance variable of a host object (or of the companion's) that holds `view`, e.g.
    // "_foregroundView"; "" when none does.
    [[nodiscard]] std::string ivarNameOf(const UIView* view) const;
    // Every live object of a host class (and of the companion's classes).
    [[nodiscard]] std::vector<id> hostObjects() const;

    // ---- For the host methods ----
    // `resetLockScreenIdleTimer`: a dimming backlight comes back up and the countdown restarts.
    void restartIdleCountdown();
    // `_lockScreenIdleTimerFired:`.
    void idleTimeout();
    Backlight& mutableBacklight() { return backlight_; }
    CameraPage& cameraPage() { return camera_; }

private:
    // The bodies of the events, run inside a turn.
    foundation::Status bootInTurn();
    void turnDisplayOn();
    void turnDisplayOff();
    void relock(bool lightDisplay);
    void startIdleCountdown();
    void releaseHostObjects();

    Configuration config_;
    bool booted_ = false;
    bool displayOn_ = false;
    bool locked_ = true;
    bool musicPlaying_ = false;
    substrate::ExtensionLoader extensions_;
    AddonLoader addon_;
    Backlight backlight_;
    CameraPage camera_;
    Wallpaper wallpaper_;
    std::unique_ptr<companion::Companion> companion_;
    Ref<UIWindow> window_;
    Ref<NSObject> backlightController_;
    Ref<UIViewController> controller_;
    Ref<NSObject> nowPlaying_;
    Ref<NSObject> cameraController_;
    Ref<NSObject> hintManager_;
    Ref<NSObject> bounceAnimator_;
};

} // namespace springboard
