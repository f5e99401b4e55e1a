// The camera page, redirected to the memo page.
//
// The host's lock screen slides its camera page up from the camera grabber. A touch that the
// grabber's hit test finds in a region to its left (where the marker `memoMarker` sits in the
// bottom-left corner) arms the redirection (`memoGrabberHit`); while armed, the hint manager's
// camera zone becomes the 70-point square in the bottom-left corner, the slide-up puts the memo
// page (a blue full-screen view holding the memo table) into the camera's container view, and
// activating the camera only marks the memo page open (`memoPageOpen`) without starting the camera.
// While it is open the host's tap hints and bounces are off. The menu button closes it, collapsing
// the list and stopping list playback, before the host handles the press as on the camera page.
//
// States: idle (neither flag) → armed (`memoGrabberHit`) on a grabber hit in the memo region → open
// (both) on camera activation → armed again when the camera preview is removed. A grabber hit
// outside the region (not below it) goes back to idle. With the companion's lock screen enabled
// every hook hands the call to the host, except that activation still clears `memoPageOpen` and the
// zone query still enables the tap recogniser.
#pragma once

#include "platform/ui/UIKit.h"

namespace ondaline {

// The last grabber hit test that reached the decision was in the memo grabber region.
extern bool memoGrabberHit;
// The memo page is open in place of the camera.
extern bool memoPageOpen;

// In the grabber's own coordinates, bounds included.
inline constexpr double kMemoGrabberLeft = -390, kMemoGrabberRight = -200;
inline constexpr double kMemoGrabberTop = -50, kMemoGrabberBottom = 70;
inline constexpr double kMemoSlideZoneSize = 70;

extern bool (*previous_SBCameraGrabberView_pointInside)(id, SEL, CGPoint, id);
extern CGRect (*previous_SBLockScreenHintManager_cameraGrabberZone)(id, SEL);
extern bool (*previous_SBLockScreenHintManager_isBounceEnabled)(id, SEL, id, CGPoint);
extern bool (*previous_SBLockScreenHintManager_shouldReceiveTouch)(id, SEL, id, id);
extern void (*previous_SBLockScreenBounceAnimator_handleTapGesture)(id, SEL, id);
extern void (*previous_SBLockScreenCameraController_activateCamera)(id, SEL);
extern void (*previous_SBLockScreenCameraController_didActivate)(id, SEL);
extern void (*previous_SBLockScreenCameraController_prepareForSlideUp)(id, SEL);
extern bool (*previous_SBLockScreenCameraController_handleMenuButtonTap)(id, SEL);
extern void (*previous_SBLockScreenCameraController_removeCameraPreviewViews)(id, SEL);

bool SBCameraGrabberView_pointInside(id self, SEL _cmd, CGPoint point, id event);
CGRect SBLockScreenHintManager_cameraGrabberZone(id self, SEL _cmd);
bool SBLockScreenHintManager_isBounceEnabled(id self, SEL _cmd, id controller, CGPoint location);
bool SBLockScreenHintManager_shouldReceiveTouch(id self, SEL _cmd, id recognizer, id touch);
void SBLockScreenBounceAnimator_handleTapGesture(id self, SEL _cmd, id recognizer);
void SBLockScreenCameraController_activateCamera(id self, SEL _cmd);
void SBLockScreenCameraController_didActivate(id self, SEL _cmd);
void SBLockScreenCameraController_prepareForSlideUp(id self, SEL _cmd);
bool SBLockScreenCameraController_handleMenuButtonTap(id self, SEL _cmd);
void SBLockScreenCameraController_removeCameraPreviewViews(id self, SEL _cmd);

} // namespace ondaline
