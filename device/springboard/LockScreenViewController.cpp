// SBLockScreenViewController: loads the lock-screen view and hears of the display and unlocks.
#include "device/springboard/HostClasses.h"
#include "device/springboard/HostMethods.h"
#include "device/springboard/LockScreenView.h"

namespace springboard {

namespace {

UIViewController* controllerOf(id self) {
    return static_cast<UIViewController*>(self);
}

// A full-screen SBLockScreenView with its parts.
void loadView(id self, SEL) {
    Ref<UIView> view = makeHostObjectAs<UIView>(kLockScreenViewClass);
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    buildLockScreenView(view);
    controllerOf(self)->setView(view);
}

// The toolkit loads views in C++; the host also answers `view` through the runtime, which is how
// the add-on asks for it.
Ref<NSObject> view(id self, SEL) {
    return Ref<NSObject>(controllerOf(self)->view());
}

// The display lit up: the clock on the lock screen shows the time again at the next layout.
void handleDisplayTurnedOn(id self, SEL) {
    rt::send(Ref<UIView>(controllerOf(self)->viewIfLoaded()), &UIView::setNeedsLayout);
}

// The springboard has already darkened the screen; the controller itself keeps no state of it.
void handleDisplayTurnedOff(id, SEL) {}

// The unlock UI has finished; the springboard takes the view out of the window after it.
void finishUIUnlockFromSource(id, SEL, int) {}

} // namespace

void addLockScreenViewControllerMethods(Class cls) {
    addHostMethod(cls, "loadView", rt::imp(loadView), "v@:");
    addHostMethod(cls, "view", rt::imp(view), "@@:");
    addHostMethod(cls, "_handleDisplayTurnedOn", rt::imp(handleDisplayTurnedOn), "v@:");
    addHostMethod(cls, "_handleDisplayTurnedOff", rt::imp(handleDisplayTurnedOff), "v@:");
    addHostMethod(cls, "finishUIUnlockFromSource:", rt::imp(finishUIUnlockFromSource), "v@:i");
}

} // namespace springboard
