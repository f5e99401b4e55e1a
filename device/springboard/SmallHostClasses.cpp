// The host classes with little behaviour of their own: the now-playing controller, whose
// registration for now-playing notifications is the moment the add-on hears that music controls
// appear, and the camera grabber on the lock screen's page. The camera controller, hint manager and
// bounce animator are registered without methods: the camera slide-up is not modelled yet.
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

} // namespace

void addNowPlayingControllerMethods(Class cls) {
    addHostMethod(cls, "_registerForNotifications", rt::imp(registerForNotifications), "v@:");
}

void addCameraGrabberViewMethods(Class cls) {
    addHostMethod(cls, "layoutSubviews", rt::imp(grabberLayoutSubviews), "v@:");
}

} // namespace springboard
