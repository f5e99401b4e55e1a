// The host classes with little behaviour of their own: the now-playing controller, whose
// registration for now-playing notifications is the moment the add-on hears that music controls
// appear, and the camera grabber on the lock screen's page, which takes touches a little beyond its
// edges (it is smaller than a fingertip). The lock-screen view asks the grabber first when it is
// hit (LockScreenView.cpp), so its `pointInside:withEvent:` decides which touches it claims.
#include "device/springboard/HostMethods.h"

#include "platform/ui/UIKit.h"

namespace springboard {

namespace {

// The phone subscribes to the media server's now-playing changes here; the simulated phone has no
// media server, so the subscription itself is the whole event.
void registerForNotifications(id, SEL) {}

// The grabber is a rounded square whatever its size.
void grabberLayoutSubviews(id self, SEL) {
    auto* grabber = static_cast<UIView*>(self);
    grabber->layer()->setCornerRadius(grabber->bounds().size.width / 4);
}

// The grabber's bounds and 8 points around them.
constexpr double kGrabberSlop = 8;
bool grabberPointInside(id self, SEL, CGPoint point, id) {
    const CGRect bounds = static_cast<UIView*>(self)->bounds();
    return CGRectContainsPoint(CGRectInset(bounds, -kGrabberSlop, -kGrabberSlop), point);
}

} // namespace

void addNowPlayingControllerMethods(Class cls) {
    addHostMethod(cls, "_registerForNotifications", rt::imp(registerForNotifications), "v@:");
}

void addCameraGrabberViewMethods(Class cls) {
    addHostMethod(cls, "layoutSubviews", rt::imp(grabberLayoutSubviews), "v@:");
    addHostMethod(cls, "pointInside:withEvent:", rt::imp(grabberPointInside), "B@:{CGPoint=dd}@");
}

} // namespace springboard
