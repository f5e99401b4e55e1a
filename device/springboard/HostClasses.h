// The host's classes: run-time subclasses of the toolkit's native classes, registered through the
// runtime with the host's own method implementations and instance variables, and disposed of when
// the host shuts down (so the next boot registers them anew and the add-on hooks fresh classes).
//
// Objects of host classes are made only with `makeHostObject`, which keeps a weak list of them:
// the state dump reads it, and disposal refuses a class while an object of it is still alive (the
// object would otherwise lose its class).
#pragma once

#include "platform/foundation/Expected.h"
#include "platform/ui/UIKit.h"

#include <string>
#include <vector>

namespace springboard {

inline constexpr const char* kLockScreenViewControllerClass = "SBLockScreenViewController";
inline constexpr const char* kLockScreenViewClass = "SBLockScreenView";
inline constexpr const char* kNotificationCellClass = "SBLockScreenNotificationCell";
inline constexpr const char* kNowPlayingControllerClass = "MPUNowPlayingController";
inline constexpr const char* kBacklightControllerClass = "SBBacklightController";
inline constexpr const char* kCameraControllerClass = "SBLockScreenCameraController";
inline constexpr const char* kHintManagerClass = "SBLockScreenHintManager";
inline constexpr const char* kBounceAnimatorClass = "SBLockScreenBounceAnimator";
inline constexpr const char* kCameraGrabberViewClass = "SBCameraGrabberView";

// Registers every host class; fails (registering none) when one of the names is taken.
foundation::Status registerHostClasses();
// Disposes of the host classes, subclasses first. A class with a live object stays registered and
// is reported.
foundation::Status disposeHostClasses();
[[nodiscard]] bool hostClassesRegistered();

// An object of a registered host class (views still need initWithFrame); throws std::logic_error
// for a class that is not registered.
Ref<NSObject> makeHostObject(const char* className);
template <class T> Ref<T> makeHostObjectAs(const char* className) {
    return cast<T>(makeHostObject(className));
}

[[nodiscard]] std::vector<id> liveHostObjects();
// The instance variable of a live host object that holds `view`, or "".
[[nodiscard]] std::string hostIvarNameOf(const UIView* view);

} // namespace springboard
